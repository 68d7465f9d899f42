#include "sections/sections.h"

#include "textio/questions.h"
#include "textio/records.h"

namespace sections {

void kinematic_constraints(Answers& a, Dialogue& io) {
  (void)a;
  (void)io;
}

}  // namespace sections
