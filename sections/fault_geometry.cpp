#include "sections/sections.h"

#include "textio/questions.h"
#include "textio/records.h"

namespace sections {

void fault_geometry(Answers& a, Dialogue& io) {
  (void)a;
  (void)io;
}

}  // namespace sections
