#include "sections/sections.h"
#include "textio/questions.h"
#include "textio/records.h"

namespace sections {

using namespace textio;

namespace {

/// The data type code a menu number stands for (3 and 4 are swapped), or 0
/// for a number that is not on the menu.
int code_of_menu_number(i32 menu_number) {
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

void growth_strata(Answers& a, Dialogue& io) {
  ask_choice(io, a.has_growth, {"Do the beds include growth strata? (0/1)"}, kYesNo,
             "Error: Unrecognized response. Answer with 0 = False or 1 = True.");
  if (a.has_growth != 1) return;
  ask_choice(io, a.growth_slip_parameterization,
             {"How is slip on growth strata parameterized?",
              "    (1) Slip is total for each growth layer.",
              "    (2) Slip is additional since previous layer.",
              "        (In order in data file from top to bottom. Put youngest on top if using "
              "this option)."},
             Allowed{1, 2}, "Error: Unrecognized growth strata slip parameterization.");
  key_record(io.file, "growth_slip_parameterization");
  int_record(io.file, a.growth_slip_parameterization);
}

}  // namespace

void data_types(Answers& a, Dialogue& io) {
  say(io, "Enter number of different data types: ");
  read(io, a.ndatatypes);
  /// The first record of the run: it is also what cuts an old options file.
  int_record(io.file, a.ndatatypes);

  a.datalist = Array<i32>(a.ndatatypes);
  for (;;) {
    say(io, "Data Are (list all that apply): ");
    say(io, "(1) beds ");
    say(io, "(2) dips ");
    say(io, "(3) points on a fault");
    say(io, "(4) marine terraces");
    say(io, "(5) points on restored state beds");
    read(io, a.datalist);
    /// The flags come from the last list read. A refused list is read again
    /// whole and its flags never count, so the check stops at the first
    /// number off the menu: a huge list answered in part is not walked
    /// through elements no value was typed into.
    a.dattypes.fill(0);
    bool all_known = true;
    for (const i32 menu_number : a.datalist.span()) {
      const int code = code_of_menu_number(menu_number);
      if (code == 0) {
        all_known = false;
        break;
      }
      a.dattypes[static_cast<std::size_t>(code)] = 1;
    }
    if (all_known) break;
    remark(io, "Invalid Command");
  }
  int_list_record(io.file, a.datalist.span());

  /// File questions go in code order, whatever order the list was typed in.
  if (a.dattypes[dattype_beds] == 1) {
    ask_existing_file(io, a.file_name, "Input bedding file name (with extension)");
    growth_strata(a, io);
  }
  if (a.dattypes[dattype_dips] == 1)
    ask_existing_file(io, a.file_name, "Input dip file name (with extension)");
  if (a.dattypes[dattype_terr] == 1)
    ask_existing_file(io, a.file_name, "Input terrace file name (with extension)");
  if (a.dattypes[dattype_faultpts] == 1)
    ask_existing_file(io, a.file_name, "Input fault file name (with extension)");
  if (a.dattypes[dattype_beds_restored] == 1)
    ask_existing_file(io, a.file_name, "Input restored bedding file name (with extension)");
}

}  // namespace sections
