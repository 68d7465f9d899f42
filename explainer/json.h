#pragma once
/// The JSON form of a reading: one document, the summary at its top, then
/// every record with its line, section, field, kind and values.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "explainer/held_output.h"
#include "readback/read_back.h"

namespace app {

class JsonDocument : public sections::Listener, textio::ShownValues {
 public:
  void record(const sections::Entry& e) override;
  /// A real list's values are written as its reading checks them, from the
  /// shortest text the check makes, apart from the records: its record,
  /// reported later, takes them in.
  textio::ShownValues* shown_values(std::size_t line) override;
  void value(double v, std::string_view text) override;
  /// The whole document; false when it cannot be written.
  bool send(const Reading& reading, std::string_view name, const textio::Sink& out);

 private:
  template <class T>
  void values(std::string& text, std::span<const T> list);
  void put_piece();
  void room(std::size_t n);

  HeldOutput records_;
  bool first_ = true;
  /// The values of real lists, as they were read; each one's place in
  /// records_ and its bytes here.
  struct Spliced {
    std::size_t at;
    std::size_t from;
    std::size_t to;
  };
  HeldOutput values_;
  std::string piece_;  ///< values not yet in values_
  std::size_t used_ = 0;
  std::size_t shown_line_ = 0;  ///< the line of the list read last, 0 for none
  std::size_t list_from_ = 0;
  bool first_value_ = true;
  std::vector<Spliced> spliced_;
};

}  // namespace app
