#include "sections/sections.h"
#include "textio/questions.h"
#include "textio/records.h"

namespace sections {

using namespace textio;

/// None of these questions refuses an answer: an age order other than 1 or
/// 2 means no order, and the order type is recorded as typed.
void age_order_terraces(Answers& a, Dialogue& io) {
  say(io, "Are beds in order by age in the data file (as read from top to bottom)?");
  say(io, "(0) No order");
  say(io, "(1) Youngest to oldest");
  say(io, "(2) Oldest to youngest");
  read(io, a.beds_age_order);
  if (a.beds_age_order == 1 || a.beds_age_order == 2) {
    key_record(io.file, a.beds_age_order == 1 ? "beds_yng_to_old" : "beds_old_to_yng");
    say(io, "How do you want to determine order?");
    say(io, "(1) Use order at x = 0.");
    say(io,
        "(2) Prevent beds from crossing only in the domain of x coordinates spanned by both "
        "restored beds.");
    say(io, "(3) Prevent beds from crossing anywhere within a specified domain.");
    read(io, a.beds_order_type);
    key_record(io.file, "beds_order_type");
    int_record(io.file, a.beds_order_type);
    if (a.beds_order_type == 3) {
      say(io, "Enter minimum and maximum x coordinates of the domain to consider.");
      read(io, a.bed_domain_x[0], a.bed_domain_x[1]);
      real_list_record(io.file, a.bed_domain_x);
    }
  }

  if (a.dattypes[dattype_terr] != 1) return;
  /// nterr is not recorded here; the terrace uncertainties ask for that many.
  say(io, "Enter number of terraces");
  read(io, a.nterr);
  say(io, "Enter original terrace surface dip at time of formation in degrees for all ", a.nterr,
      " terraces (Negative is down to the left, positive right): ");
  a.terr_dip_deg = Array<double>(a.nterr);
  read(io, a.terr_dip_deg);
  real_list_record(io.file, a.terr_dip_deg.span());
  say(io, "Enter terrace inner edge elevations at time of formation for all ", a.nterr,
      " terraces.");
  a.terr_orig_elev = Array<double>(a.nterr);
  read(io, a.terr_orig_elev);
  real_list_record(io.file, a.terr_orig_elev.span());

  say(io, "Are terraces in order by age?");
  say(io, "(0) No order");
  say(io, "(1) Youngest to oldest");
  say(io, "(2) Oldest to youngest");
  read(io, a.terr_age_order);
  if (a.terr_age_order == 1) key_record(io.file, "terr_yng_to_old");
  if (a.terr_age_order == 2) key_record(io.file, "terr_old_to_yng");
}

}  // namespace sections
