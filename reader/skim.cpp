/*
 * Drops each buffered piece before asking for more, until memchr finds the line end or the input
 * runs out.
 */
#include "reader/skim.h"

#include <cstring>

namespace textio {

void skip_answer_line(Input& in) {
  for (;;) {
    const char* p = in.pos();
    const auto n = static_cast<std::size_t>(in.end() - p);
    if (const void* nl = std::memchr(p, '\n', n); nl != nullptr) {
      in.set_pos(static_cast<const char*>(nl) + 1);
      return;
    }
    in.set_pos(in.end());
    if (!in.more()) return;
  }
}

}  // namespace textio
