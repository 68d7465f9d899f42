#include "sections/sections.h"

#include "textio/questions.h"
#include "textio/records.h"

namespace sections {

void correlation_length(Answers& a, Dialogue& io) {
  (void)a;
  (void)io;
}

}  // namespace sections
