#include "sections/sections.h"

#include "textio/questions.h"
#include "textio/records.h"

namespace sections {

void bed_uncertainties(Answers& a, Dialogue& io) {
  (void)a;
  (void)io;
}

}  // namespace sections
