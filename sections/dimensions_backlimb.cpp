#include "sections/sections.h"

#include "textio/questions.h"
#include "textio/records.h"

namespace sections {

void dimensions_backlimb(Answers& a, Dialogue& io) {
  (void)a;
  (void)io;
}

}  // namespace sections
