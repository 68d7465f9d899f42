#pragma once
/// The whole run: the options-file name, the question sections in their
/// order, the closing records. Streams come from the caller and a stop comes
/// back as the exit status, so whole dialogues can run in-process.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/console.h"
#include "dialogue/dialogue.h"
#include "text/stop.h"

namespace app {

/// How a run writes the options file its first answer names, and what
/// becomes of it at a stop: a mode its caller chooses.
class Writing {
 public:
  virtual ~Writing() = default;
  /// The first answer named the file.
  virtual void open(textio::OptionsFile& file, std::string_view named) const = 0;
  /// The run stopped after open.
  virtual void stopped(textio::OptionsFile& file) const { (void)file; }
  /// A person at a terminal confirms writing over a file that holds
  /// something.
  virtual bool confirmed() const { return true; }
};

/// A new file of the name given: a plain run.
class NewFile final : public Writing {
 public:
  void open(textio::OptionsFile& file, std::string_view named) const override;
};

/// The file the caller opened to continue it (OptionsFile::open_continuing):
/// the name given opens nothing, and records go to that one.
class ContinuedFile final : public Writing {
 public:
  void open(textio::OptionsFile& file, std::string_view named) const override;
  bool confirmed() const override { return false; }
};

/// A revision: the named file is written beside it and left there, closed,
/// for the caller to put in its place (OptionsFile::replace_named) or drop
/// (abandon); a stop drops it, so the named file stays as it was.
class BesideFile final : public Writing {
 public:
  void open(textio::OptionsFile& file, std::string_view named) const override;
  void stopped(textio::OptionsFile& file) const override;
};

/// A trial of answers: nothing is written. name stands for the file, when
/// not the one the first answer names.
class DiscardedFile final : public Writing {
 public:
  explicit DiscardedFile(std::string name = {}) : name_(std::move(name)) {}
  void open(textio::OptionsFile& file, std::string_view named) const override;
  bool confirmed() const override { return false; }

 private:
  std::string name_;
};

struct RunOptions {
  /// How the options file is written; a new file when null.
  const Writing* writing = nullptr;
  /// The file a revision at a terminal starts from: naming it as the
  /// options file needs no word of the person, any other existing file does.
  std::string revised;
  /// Receives the stop, when there is one.
  std::optional<textio::Stop>* stopped = nullptr;
};

/// Runs the wizard on io; writes the diagnostic of a stop to diagnostics.
/// Returns the exit status: 0 normal end, 2 unreadable answer, end of input
/// or options-file failure, 1 memory exhausted.
int run(textio::Dialogue& io, textio::Sink diagnostics, const RunOptions& options = {});

}  // namespace app
