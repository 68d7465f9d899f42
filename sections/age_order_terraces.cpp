/*
 * Asks in which age order the beds and the terraces are listed, asks for the terraces' dips and
 * elevations, and writes the matching records. The constant tables describe each question, and
 * age_order_terraces walks through them in a fixed order, storing the answers in Answers. A bed
 * order of 1 or 2 opens the question of how order is determined, and type 3 of that opens the
 * domain. The terrace half runs only when terraces are among the data types, and nterr has to be
 * answered before the two lists it sizes.
 */
#include "dialogue/question_kinds.h"
#include "dialogue/warning.h"
#include "dialogue/write_record.h"
#include "records/records.h"
#include "sections/implied.h"
#include "sections/questions.h"
#include "sections/sections.h"
#include "sections/slips.h"

namespace sections {

using namespace textio;

namespace {

/// None of these questions refuses an answer: an age order other than 1 or
/// 2 means no order, and the order type is recorded as typed.
constexpr std::string_view kBedsAgeLines[] = {
    "Are beds in order by age in the data file (as read from top to bottom)?"};
// Shared by the bed and the terrace question, so a change here alters both menus. The number of an
// item is the answer that is stored.
constexpr MenuItem kAgeOrderItems[] = {
    {0, "No order"}, {1, "Youngest to oldest"}, {2, "Oldest to youngest"}};
// The position matters: age_order_terraces picks entry 0 for answer 1 and entry 1 for answer 2.
// The order has to match the menu above.
constexpr Keyword kBedsAgeKeys[] = {
    {"beds_yng_to_old", "the beds are listed from youngest to oldest"},
    {"beds_old_to_yng", "the beds are listed from oldest to youngest"}};
// There is no .record here: the answer reaches the file only as one of the keywords, and an answer
// of "No order" writes nothing.
constexpr Question kBedsAge{.key = "beds_age_order",
                            .field = "beds_age_order",
                            .kind = Kind::choice,
                            .lines = kBedsAgeLines,
                            .menu = {.items = kAgeOrderItems},
                            .keywords = kBedsAgeKeys};

constexpr std::string_view kOrderTypeLines[] = {"How do you want to determine order?"};
// Of these only 3 changes what is asked next: it brings the question about the domain.
constexpr MenuItem kOrderTypeItems[] = {
    {1, "Use order at x = 0."},
    {2, "Prevent beds from crossing only in the domain of x coordinates spanned by both "
        "restored beds."},
    {3, "Prevent beds from crossing anywhere within a specified domain."}};
/// Its keyword comes with every age order of 1 or 2, whatever this answer:
/// it shows the age order's answer, not this one.
constexpr Keyword kOrderTypeKeys[] = {{"beds_order_type", "how the order is determined follows"}};
// The keyword record is followed by the typed number as an int32 record, so this question, unlike
// the age order, writes two records.
constexpr Question kOrderType{.key = "beds_order_type",
                              .field = "beds_order_type",
                              .kind = Kind::choice,
                              .lines = kOrderTypeLines,
                              .menu = {.items = kOrderTypeItems},
                              .record = Record::int32,
                              .keywords = kOrderTypeKeys,
                              .keywords_shown_by = &kBedsAge};

constexpr std::string_view kDomainLines[] = {
    "Enter minimum and maximum x coordinates of the domain to consider."};
constexpr std::string_view kDomainParts[] = {"min x", "max x"};
// One answer of two numbers, written as a single list; parts names them in the order in which
// bed_domain_x holds them.
constexpr Question kDomain{.key = "bed_domain_x",
                           .field = "bed_domain_x",
                           .lines = kDomainLines,
                           .record = Record::real_list,
                           .parts = kDomainParts};
/// The domain's limits, as warnings name them.
constexpr std::string_view kDomainWhat = "x of the bed-order domain";

constexpr std::string_view kTerraceDipsLines[] = {
    "Enter original terrace surface dip at time of formation in degrees for all ",
    " terraces (Negative is down to the left, positive right): "};
// The text comes in two pieces and is marked numbered: prompt() is handed nterr along with it.
constexpr Question kTerraceDips{.key = "terr_dip_deg",
                                .field = "terr_dip_deg",
                                .lines = kTerraceDipsLines,
                                .numbered = true,
                                .record = Record::real_list};

/// nterr is not recorded here; the terrace uncertainties ask for that many.
/// The dip list's length shows it.
constexpr std::string_view kTerracesLines[] = {"Enter number of terraces"};
// length_of holds the address of kTerraceDips, so that question must be declared first, although
// this one is asked before it.
constexpr Question kTerraces{
    .key = "nterr", .field = "nterr", .lines = kTerracesLines, .length_of = &kTerraceDips};

constexpr std::string_view kTerraceElevationsLines[] = {
    "Enter terrace inner edge elevations at time of formation for all ", " terraces."};
constexpr Question kTerraceElevations{.key = "terr_orig_elev",
                                      .field = "terr_orig_elev",
                                      .lines = kTerraceElevationsLines,
                                      .numbered = true,
                                      .record = Record::real_list};

constexpr std::string_view kTerraceAgeLines[] = {"Are terraces in order by age?"};
constexpr Keyword kTerraceAgeKeys[] = {
    {"terr_yng_to_old", "the terraces are listed from youngest to oldest"},
    {"terr_old_to_yng", "the terraces are listed from oldest to youngest"}};
// Uses the same menu as the beds but keywords of its own, so a reader of the records can tell the
// two orders apart.
constexpr Question kTerraceAge{.key = "terr_age_order",
                               .field = "terr_age_order",
                               .kind = Kind::choice,
                               .lines = kTerraceAgeLines,
                               .menu = {.items = kAgeOrderItems},
                               .keywords = kTerraceAgeKeys};

}  // namespace

// Each answer goes into a and, where it has a record, is written at once, so the order of the
// statements is also the order of the records. Moving one changes the file.
void age_order_terraces(Answers& a, Dialogue& io) {
  ask_choice(io, kBedsAge, a.beds_age_order);
  // With any other answer, 0 or 7 for instance, no record is written and beds_order_type and
  // bed_domain_x keep the values they had.
  if (a.beds_age_order == 1 || a.beds_age_order == 2) {
    // Answer 1 takes keyword 0, beds_yng_to_old; answer 2 takes keyword 1, beds_old_to_yng. This
    // record goes out before the next question is asked.
    key_record(io, keyword(kBedsAge, a.beds_age_order == 1 ? 0 : 1));
    ask_choice(io, kOrderType, a.beds_order_type);
    key_record(io, keyword(kOrderType));
    // Written as typed, even if the menu lacks the number: an answer of 5 is recorded as 5 and no
    // domain is asked for.
    int_record(io, a.beds_order_type);
    reading(io, menu_reading(kOrderType, a.beds_order_type));
    if (a.beds_order_type == 3) {
      ask_values(io, kDomain, a.bed_domain_x[0], a.bed_domain_x[1]);
      real_list_record(io, a.bed_domain_x);
      // The warning comes after the record, so limits given the wrong way round are kept and
      // written in the order typed.
      warn(io, slips::min_above_max(kDomainWhat, a.bed_domain_x[0], a.bed_domain_x[1]));
    }
  }

  // Without terrace data nothing more is asked, and nterr, the lists and terr_age_order stay as
  // they were.
  if (a.dattypes[dattype_terr] != 1) return;
  ask_values(io, kTerraces, a.nterr);
  // The count has no record of its own, so it is passed on here as a derived value.
  derived(io, kNterrMeans, a.nterr);
  /// Each list's prompt goes out before its memory is taken.
  begin(io, kTerraceDips);
  prompt(io, kTerraceDips, a.nterr);
  // Sized by nterr, which is why the number of terraces must be known by now; read then fills this
  // array.
  a.terr_dip_deg = list_array<double>(io, a.nterr);
  read(io, a.terr_dip_deg);
  real_list_record(io, a.terr_dip_deg.span());
  {
    // The braces limit this object to the elevations: it is gone before the terrace order is
    // asked.
    CountedBy by(io, "nterr");
    begin(io, kTerraceElevations);
    prompt(io, kTerraceElevations, a.nterr);
    a.terr_orig_elev = list_array<double>(io, a.nterr);
    read(io, a.terr_orig_elev);
    real_list_record(io, a.terr_orig_elev.span());
  }

  ask_choice(io, kTerraceAge, a.terr_age_order);
  // The same mapping as for the beds, but no further question hangs on the answer; anything other
  // than 1 or 2 writes no record.
  if (a.terr_age_order == 1) key_record(io, keyword(kTerraceAge, 0));
  if (a.terr_age_order == 2) key_record(io, keyword(kTerraceAge, 1));
}

std::span<const Question* const> age_order_terraces_questions() {
  // Static because the returned span only points at this array, which must outlive the call. The
  // entries stand in the order in which the questions are asked.
  static constexpr const Question* kAll[] = {
      &kBedsAge,
      &kOrderType,
      &kDomain,
      &kTerraces,
      &kTerraceDips,
      &kTerraceElevations,
      &kTerraceAge};
  return kAll;
}

}  // namespace sections
