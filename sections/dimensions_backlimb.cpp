/*
 * Takes the three counts that set the size of the fault model, then the way the backlimb deforms.
 * Each count is written before the next is asked, and once all three are in, implied works out the
 * numbers of segments and bends to show. The backlimb choice ends the section, with a note for the
 * answers that have one.
 */
#include <cstdint>

#include "dialogue/note.h"
#include "dialogue/question_kinds.h"
#include "dialogue/write_record.h"
#include "records/records.h"
#include "sections/implied.h"
#include "sections/questions.h"
#include "sections/sections.h"
#include "sections/shared.h"

namespace sections {

using namespace textio;

namespace {

/// The counts are taken and written as typed, whatever their sign.
constexpr std::string_view kAnglesLines[] = {
    "Enter number of fault segments with different ramp angles"};
constexpr Question kAngles{
    .key = "nangles", .field = "nangles", .lines = kAnglesLines, .record = Record::int32};

constexpr std::string_view kPhiLines[] = {"Enter number of different phi values"};
constexpr Question kPhi{
    .key = "nphi", .field = "nphi", .lines = kPhiLines, .record = Record::int32};

constexpr std::string_view kPOverSLines[] = {"Enter number of different P/S values"};
constexpr Question kPOverS{
    .key = "npovers", .field = "npovers", .lines = kPOverSLines, .record = Record::int32};

constexpr std::string_view kBacklimbLines[] = {"Choose type of backlimb deformation:"};
constexpr MenuItem kBacklimbItems[] = {{1, "Fault-Parallel Flow (Fold axes bisect fault bends)"},
                                       {2, "Fault Bend Folding (Preserves line length)"},
                                       {3, "Inclined Shear"}};
constexpr std::string_view kFlatBedsCaution[] = {
    "Warning: Restored state beds are assumed to be flat for calculating fold axis "
    "orientation"};
constexpr std::string_view kShearAngleNote[] = {
    "Shear angle should be in degrees (range: [0,90], 90 deg = vertical):",
    "(Only antithetic shear is allowed)"};
// Each note is tied to an answer: 2 shows the flat-beds caution, 3 shows the shear angle range,
// and 1 has no entry and so no note. Renumbering the menu means renumbering these as well.
constexpr Note kBacklimbNotes[] = {{2, kFlatBedsCaution}, {3, kShearAngleNote}};
constexpr Question kBacklimb{.key = "backlimb_fold_type",
                             .field = "backlimb_fold_type",
                             .kind = Kind::choice,
                             .lines = kBacklimbLines,
                             .menu = {.items = kBacklimbItems},
                             .notes = kBacklimbNotes,
                             .allowed = {1, 3},
                             .error = "Invalid Command",
                             .record = Record::int32};

}  // namespace

// The order of the int_record calls is the order of the values in the output, so moving a question
// moves its record.
void dimensions_backlimb(Answers& a, Dialogue& io) {
  ask_values(io, kAngles, a.nangles);
  int_record(io, a.nangles);
  ask_values(io, kPhi, a.nphi);
  int_record(io, a.nphi);
  ask_values(io, kPOverS, a.npovers);
  int_record(io, a.npovers);
  /// The counts settle how many segments and bends the fault has.
  const Implied v = implied(a);
  derived(io, kNsegsMeans, v.nsegs);
  derived(io, kNbendsMeans, v.nbends);

  // Held to 1 through 3, unlike the counts above, so the note lookup gets a number from the menu.
  ask_choice(io, kBacklimb, a.backlimb_fold_type);
  notes(io, kBacklimb, a.backlimb_fold_type);
  int_record(io, a.backlimb_fold_type);
}

std::span<const Question* const> dimensions_backlimb_questions() {
  // Static so that the returned span stays valid after the call.
  static constexpr const Question* kAll[] = {
      &kAngles,
      &kPhi,
      &kPOverS,
      &kBacklimb};
  return kAll;
}

}  // namespace sections
