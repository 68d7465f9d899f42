#include "sections/sections.h"

#include "textio/questions.h"
#include "textio/records.h"

namespace sections {

void age_order_terraces(Answers& a, Dialogue& io) {
  (void)a;
  (void)io;
}

}  // namespace sections
