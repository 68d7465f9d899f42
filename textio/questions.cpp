#include "textio/questions.h"

#include "textio/exists.h"
#include "textio/records.h"

namespace textio {

void ask_choice(Dialogue& io, std::int32_t& field, std::span<const std::string_view> lines,
                Allowed allowed, std::string_view error, Again again) {
  for (const std::string_view line : lines) say(io, line);
  for (;;) {
    read(io, field);
    if (allowed.contains(field)) return;
    remark(io, error);
    if (again == Again::all)
      for (const std::string_view line : lines) say(io, line);
  }
}

void ask_existing_name(Dialogue& io, Name& file_name, std::string_view prompt) {
  for (;;) {
    say(io, prompt);
    read(io, file_name);
    if (exists(file_name)) return;
    remark(io, "Invalid File Name");
  }
}

void ask_existing_file(Dialogue& io, Name& file_name, std::string_view prompt) {
  ask_existing_name(io, file_name, prompt);
  name_record(io.file, file_name);
}

void ask_name(Dialogue& io, Name& field, std::string_view prompt) {
  say(io, prompt);
  read(io, field);
}

}  // namespace textio
