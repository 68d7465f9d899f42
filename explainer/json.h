#pragma once
/// The JSON form of a reading: one document, the summary at its top, then
/// every record with its line, section, field, kind and values.

#include <span>
#include <string>
#include <string_view>

#include "explainer/held_output.h"
#include "readback/read_back.h"

namespace app {

class JsonDocument : public sections::Listener {
 public:
  void record(const sections::Entry& e) override;
  /// The whole document; false when it cannot be written.
  bool send(const Reading& reading, std::string_view name, const textio::Sink& out);

 private:
  template <class T>
  void values(std::string& text, std::span<const T> list);

  HeldOutput records_;
  bool first_ = true;
};

}  // namespace app
