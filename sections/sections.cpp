#include "sections/sections.h"

#include "sections/record_source.h"
#include "sections/record_walk.h"
#include "textio/stop.h"

namespace sections {

void ask_section(Section s, Answers& a, Dialogue& io) {
  switch (s) {
    case Section::data_types: return data_types(a, io);
    case Section::fault_tip: return fault_tip(a, io);
    case Section::fault_geometry: return fault_geometry(a, io);
    case Section::dimensions: return dimensions_backlimb(a, io);
    case Section::constraints: return kinematic_constraints(a, io);
    case Section::search_method: return search_method(a, io);
    case Section::objective: return objective_function(a, io);
    case Section::age_order: return age_order_terraces(a, io);
    case Section::result_type: return result_type(a, io);
    case Section::bed_uncertainties: return bed_uncertainties(a, io);
    case Section::correlation: return correlation_length(a, io);
    case Section::other_uncertainties: return other_uncertainties(a, io);
    case Section::closing: return closing(a, io);
    case Section::options_file: return;
  }
}

void read_section(Section s, Answers& a, RecordSource& b) {
  RecordWalk walk(b);
  try {
    ask_section(s, a, walk.io);
  } catch (const textio::Stop&) {
    /// Memory for a list is taken by the count a record gave before the
    /// list is read: a count beyond memory shows as that list's own end
    /// or length, as the record says.
    const textio::Question* q = walk.io.asking;
    if (q == nullptr || !q->record) throw;
    if (*q->record == textio::Record::int_list) {
      Array<i32> list;
      b.int_list(*q, list);
    } else if (*q->record == textio::Record::real_list) {
      Array<double> list;
      b.real_list(*q, list);
    } else {
      throw;
    }
    b.refuse("a list of the count given before, more values than memory holds",
             "a shorter list");
  }
  walk.records.end();
}

}  // namespace sections
