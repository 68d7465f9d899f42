/*
 * Finds out which kinds of data the run uses and which file holds each kind. The count of types is
 * asked first and sizes the list of menu numbers; the accepted list is turned into flags in
 * a.dattypes, and those flags decide which file questions follow. Beds bring further questions
 * about growth strata. The file questions share a.file_name, so each answer replaces the one
 * before and the last one remains for later sections.
 */
#include <string>

#include "dialogue/question_kinds.h"
#include "dialogue/warning.h"
#include "dialogue/write_record.h"
#include "records/records.h"
#include "sections/questions.h"
#include "sections/sections.h"
#include "sections/slips.h"

namespace sections {

using namespace textio;

namespace {

constexpr std::string_view kDataTypeCountLines[] = {"Enter number of different data types: "};
constexpr Question kDataTypeCount{.key = "ndatatypes",
                                  .field = "ndatatypes",
                                  .lines = kDataTypeCountLines,
                                  .record = Record::int32};

constexpr std::string_view kDataTypeLines[] = {"Data Are (list all that apply): "};
// The words here are both the menu text and what data_type_reading echoes. A new entry also needs
// a case in code_of_menu_number, a wider allowed range, a new upper limit in the refusal text and
// a file question.
constexpr MenuItem kDataTypeItems[] = {{1, "beds", " "},
                                       {2, "dips", " "},
                                       {3, "points on a fault"},
                                       {4, "marine terraces"},
                                       {5, "points on restored state beds"}};
// Unlike the other menu questions here, this one takes a list, so data_types runs its prompt, read
// and refuse steps itself instead of calling ask_choice.
constexpr Question kDataTypes{.key = "datalist",
                              .field = "datalist",
                              .kind = Kind::choice,
                              .lines = kDataTypeLines,
                              .menu = {.items = kDataTypeItems},
                              .allowed = {1, 5},
                              .error = "Invalid Command",
                              .record = Record::int_list};

/// One file question a data type: each names its data in its prompt.
constexpr std::string_view kBedFileLines[] = {"Input bedding file name (with extension)"};
// The five file questions all use the field file_name, and only the key tells one from another.
constexpr Question kBedFile{.key = "bed_data_file",
                            .field = "file_name",
                            .kind = Kind::existing_file,
                            .lines = kBedFileLines,
                            .error = "Invalid File Name",
                            .record = Record::name};

constexpr std::string_view kDipFileLines[] = {"Input dip file name (with extension)"};
constexpr Question kDipFile{.key = "dip_data_file",
                            .field = "file_name",
                            .kind = Kind::existing_file,
                            .lines = kDipFileLines,
                            .error = "Invalid File Name",
                            .record = Record::name};

constexpr std::string_view kTerraceFileLines[] = {"Input terrace file name (with extension)"};
constexpr Question kTerraceFile{.key = "terrace_data_file",
                                .field = "file_name",
                                .kind = Kind::existing_file,
                                .lines = kTerraceFileLines,
                                .error = "Invalid File Name",
                                .record = Record::name};

constexpr std::string_view kFaultFileLines[] = {"Input fault file name (with extension)"};
constexpr Question kFaultFile{.key = "fault_data_file",
                              .field = "file_name",
                              .kind = Kind::existing_file,
                              .lines = kFaultFileLines,
                              .error = "Invalid File Name",
                              .record = Record::name};

constexpr std::string_view kRestoredBedFileLines[] = {
    "Input restored bedding file name (with extension)"};
constexpr Question kRestoredBedFile{.key = "restored_bed_data_file",
                                    .field = "file_name",
                                    .kind = Kind::existing_file,
                                    .lines = kRestoredBedFileLines,
                                    .error = "Invalid File Name",
                                    .record = Record::name};

constexpr std::string_view kGrowthLines[] = {"Do the beds include growth strata? (0/1)"};
/// A no writes nothing; a yes shows as the keyword before the slip menu's answer.
constexpr Keyword kGrowthKeys[] = {
    {"growth_slip_parameterization", "the beds include growth strata"}};
// The keyword carries the name of the slip question, not of this one, because a yes is written
// down as the heading of the slip value that follows it.
constexpr Question kGrowth{
    .key = "has_growth",
    .field = "has_growth",
    .kind = Kind::yes_no,
    .lines = kGrowthLines,
    .menu = kNoYes,
    .allowed = kYesNo,
    .error = "Error: Unrecognized response. Answer with 0 = False or 1 = True.",
    .keywords = kGrowthKeys};

constexpr std::string_view kGrowthSlipLines[] = {"How is slip on growth strata parameterized?"};
constexpr MenuItem kGrowthSlipItems[] = {{1, "Slip is total for each growth layer."},
                                         {2, "Slip is additional since previous layer."}};
constexpr std::string_view kGrowthSlipAfter[] = {
    "        (In order in data file from top to bottom. Put youngest on top if using "
    "this option)."};
constexpr Question kGrowthSlip{.key = "growth_slip_parameterization",
                               .field = "growth_slip_parameterization",
                               .kind = Kind::choice,
                               .lines = kGrowthSlipLines,
                               .menu = {.items = kGrowthSlipItems,
                                        .indent = "    ",
                                        .after = kGrowthSlipAfter},
                               .allowed = {1, 2},
                               .error = "Error: Unrecognized growth strata slip parameterization.",
                               .record = Record::int32};

/// What each data file question asks for, as warnings name it.
constexpr std::string_view kBedFileWhat = "the bedding file";
constexpr std::string_view kDipFileWhat = "the dip file";
constexpr std::string_view kTerraceFileWhat = "the terrace file";
constexpr std::string_view kFaultFileWhat = "the fault file";
constexpr std::string_view kRestoredBedFileWhat = "the restored bedding file";

/// The data type code a menu number stands for (3 and 4 are swapped), or 0
/// for a number that is not on the menu.
int code_of_menu_number(i32 menu_number) {
  // The result is used as an index into a.dattypes, with 0 kept free to mean "not on the menu". No
  // real data type may therefore have the code 0.
  switch (menu_number) {
    case 1:
      return dattype_beds;
    case 2:
      return dattype_dips;
    case 3:
      return dattype_faultpts;
    case 4:
      return dattype_terr;
    case 5:
      return dattype_beds_restored;
    default:
      return 0;
  }
}

/// The menu words of a data-type list: "1 beds, 2 dips".
std::string data_type_reading(std::span<const i32> list) {
  // An empty list gets words of its own, as the joined text would otherwise be blank.
  if (list.empty()) return "no data types";
  std::string s;
  for (const i32 m : list) {
    // The separator goes in front of every entry but the first, so the text never ends in a comma.
    // The list 1 4 reads "1 beds, 4 marine terraces".
    if (!s.empty()) s += ", ";
    s += std::to_string(m);
    // A number without a menu entry is shown bare, so the lookup result is tested before its words
    // are used.
    if (const MenuItem* item = menu_item(kDataTypes, m)) s += " " + std::string(item->words);
  }
  return s;
}

// The warning has to come before the next file question, which overwrites a.file_name. The
// argument what supplies the words for the file, since the field name is the same for all five.
void ask_data_file(Answers& a, Dialogue& io, const Question& q, std::string_view what) {
  ask_existing_file(io, q, a.file_name);
  warn(io, slips::existing_file(a, records_written(io), what));
}

// Both questions are answered before anything is written, so the keyword and its number come out
// as neighbours. On a no the function leaves growth_slip_parameterization as it was.
void growth_strata(Answers& a, Dialogue& io) {
  ask_choice(io, kGrowth, a.has_growth);
  if (a.has_growth != 1) return;
  ask_choice(io, kGrowthSlip, a.growth_slip_parameterization);
  key_record(io, keyword(kGrowth));
  int_record(io, a.growth_slip_parameterization);
}

}  // namespace

// The steps depend on each other: the count sizes the list, the list sets the flags, and the flags
// select the files. The list is written before any file question is asked.
void data_types(Answers& a, Dialogue& io) {
  ask_values(io, kDataTypeCount, a.ndatatypes);
  /// The first record of the run: it is also what cuts an old options file.
  int_record(io, a.ndatatypes);

  begin(io, kDataTypes);
  // Makes room for exactly ndatatypes numbers, so it has to follow the count question. The same
  // array is filled again on each round of the loop.
  a.datalist = list_array<i32>(io, a.ndatatypes);
  const CountedBy by(io, "ndatatypes", a.ndatatypes);
  for (;;) {
    prompt(io, kDataTypes);
    read(io, a.datalist);
    /// The flags come from the last list read. A refused list is read again
    /// whole and its flags never count, so the check stops at the first
    /// number off the menu: a huge list answered in part is not walked
    /// through elements no value was typed into.
    a.dattypes.fill(0);
    // Starts out true, so a list without elements is accepted; no flag is set then and no file is
    // asked for.
    bool all_known = true;
    for (const i32 menu_number : a.datalist.span()) {
      const int code = code_of_menu_number(menu_number);
      // Take the list 1 7: 1 sets the beds flag, 7 gives code 0 and ends the check. The list is
      // refused, and the fill at the start of the next round clears the beds flag again.
      if (code == 0) {
        all_known = false;
        break;
      }
      // A number typed twice sets the same flag twice, so 1 1 asks for the bedding file once,
      // although the list record still holds both numbers.
      a.dattypes[static_cast<std::size_t>(code)] = 1;
    }
    if (all_known) break;
    refuse(io, kDataTypes.error, "the integer list record datalist of menu numbers 1 to 5");
  }
  // Placed after the loop so that only an accepted list is echoed and written. The record keeps
  // the menu numbers in the order typed, not the data type codes.
  reading(io, data_type_reading(a.datalist.span()));
  int_list_record(io, a.datalist.span());

  /// File questions go in code order, whatever order the list was typed in.
  if (a.dattypes[dattype_beds] == 1) {
    ask_data_file(a, io, kBedFile, kBedFileWhat);
    growth_strata(a, io);
  }
  // From here on a.file_name no longer holds the bedding file if another type is flagged.
  if (a.dattypes[dattype_dips] == 1) ask_data_file(a, io, kDipFile, kDipFileWhat);
  if (a.dattypes[dattype_terr] == 1) ask_data_file(a, io, kTerraceFile, kTerraceFileWhat);
  if (a.dattypes[dattype_faultpts] == 1) ask_data_file(a, io, kFaultFile, kFaultFileWhat);
  if (a.dattypes[dattype_beds_restored] == 1)
    ask_data_file(a, io, kRestoredBedFile, kRestoredBedFileWhat);
}

std::span<const Question* const> data_types_questions() {
  // Static, as the span returned refers to this array. It holds every question of the section,
  // including those that a given run skips.
  static constexpr const Question* kAll[] = {
      &kDataTypeCount,
      &kDataTypes,
      &kBedFile,
      &kGrowth,
      &kGrowthSlip,
      &kDipFile,
      &kTerraceFile,
      &kFaultFile,
      &kRestoredBedFile};
  return kAll;
}

}  // namespace sections
