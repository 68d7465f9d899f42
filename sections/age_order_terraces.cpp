#include "sections/back.h"
#include "sections/sections.h"
#include "textio/questions.h"
#include "textio/records.h"

namespace sections {

using namespace textio;

namespace {

constexpr std::string_view kBedsAgeMenu[] = {
    "Are beds in order by age in the data file (as read from top to bottom)?", "(0) No order",
    "(1) Youngest to oldest", "(2) Oldest to youngest"};
constexpr std::string_view kOrderTypeMenu[] = {
    "How do you want to determine order?", "(1) Use order at x = 0.",
    "(2) Prevent beds from crossing only in the domain of x coordinates spanned by both "
    "restored beds.",
    "(3) Prevent beds from crossing anywhere within a specified domain."};
constexpr std::string_view kTerraceAgeMenu[] = {"Are terraces in order by age?", "(0) No order",
                                                "(1) Youngest to oldest", "(2) Oldest to youngest"};

}  // namespace

/// None of these questions refuses an answer: an age order other than 1 or
/// 2 means no order, and the order type is recorded as typed.
void age_order_terraces(Answers& a, Dialogue& io) {
  say(io, kBedsAgeMenu[0]);
  say(io, kBedsAgeMenu[1]);
  say(io, kBedsAgeMenu[2]);
  say(io, kBedsAgeMenu[3]);
  read(io, a.beds_age_order);
  if (a.beds_age_order == 1 || a.beds_age_order == 2) {
    key_record(io.file, a.beds_age_order == 1 ? "beds_yng_to_old" : "beds_old_to_yng");
    say(io, kOrderTypeMenu[0]);
    say(io, kOrderTypeMenu[1]);
    say(io, kOrderTypeMenu[2]);
    say(io, kOrderTypeMenu[3]);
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

  say(io, kTerraceAgeMenu[0]);
  say(io, kTerraceAgeMenu[1]);
  say(io, kTerraceAgeMenu[2]);
  say(io, kTerraceAgeMenu[3]);
  read(io, a.terr_age_order);
  if (a.terr_age_order == 1) key_record(io.file, "terr_yng_to_old");
  if (a.terr_age_order == 2) key_record(io.file, "terr_old_to_yng");
}

// -- reading back ---------------------------------------------------------------

void age_order_terraces_back(Answers& a, RecordSource& b) {
  /// Orders other than 1 and 2 write nothing and are taken as 0.
  const int age = b.next_key({{"beds_yng_to_old", "the beds are listed from youngest to oldest"},
                              {"beds_old_to_yng", "the beds are listed from oldest to youngest"}},
                             "beds_age_order", kBedsAgeMenu[0]);
  a.beds_age_order = age + 1;
  b.answer(a.beds_age_order);
  if (age >= 0) {
    b.commit();
    b.key({"beds_order_type", "how the order is determined follows"}, "beds_order_type",
          kOrderTypeMenu[0]);
    a.beds_order_type = b.int_record("beds_order_type", kOrderTypeMenu[0]);
    b.reading(menu_reading(kOrderTypeMenu, a.beds_order_type));
    b.answer(a.beds_order_type);
    b.commit();
    if (a.beds_order_type == 3) {
      b.real_list("bed_domain_x",
                  "Enter minimum and maximum x coordinates of the domain to consider.",
                  std::span<double>(a.bed_domain_x));
      b.answer(std::span<const double>(a.bed_domain_x));
      b.commit();
    }
  }

  if (a.dattypes[dattype_terr] != 1) return;
  /// nterr is not written: the lists show it.
  b.asked_first("Enter number of terraces");
  b.real_list("terr_dip_deg",
              "Enter original terrace surface dip at time of formation in degrees for all N "
              "terraces",
              a.terr_dip_deg);
  a.nterr = static_cast<i32>(a.terr_dip_deg.size());
  b.derived("nterr", a.nterr);
  b.answer(a.nterr);
  b.answer(a.terr_dip_deg.span());
  b.commit();
  b.real_list("terr_orig_elev",
              "Enter terrace inner edge elevations at time of formation for all N terraces.",
              a.terr_orig_elev);
  b.count_must_be(a.terr_orig_elev.size(), a.nterr, "nterr");
  b.answer(a.terr_orig_elev.span());
  b.commit();

  const int terraces =
      b.next_key({{"terr_yng_to_old", "the terraces are listed from youngest to oldest"},
                  {"terr_old_to_yng", "the terraces are listed from oldest to youngest"}},
                 "terr_age_order", kTerraceAgeMenu[0]);
  a.terr_age_order = terraces + 1;
  b.answer(a.terr_age_order);
  if (terraces >= 0) b.commit();
}

}  // namespace sections
