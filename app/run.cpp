#include "app/run.h"

#include <cerrno>
#include <new>
#include <string>

#include "sections/answers.h"
#include "app/diagnostic.h"
#include "sections/sections.h"
#include "textio/questions.h"
#include "textio/records.h"
#include "textio/stop.h"

namespace app {

namespace {

using sections::Answers;
using sections::dattype_beds;
using sections::i32;
using textio::Dialogue;

/// A console line as a person saw it: without the leading blank and line end.
std::string shown(std::string_view line) {
  if (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.size() > 120) return std::string(line.substr(0, 117)) + "...";
  return std::string(line);
}

void sections_in_order(Answers& a, Dialogue& io) {
  io.section = "data types and data files";
  sections::data_types(a, io);
  io.section = "fault tip";
  sections::fault_tip(a, io);
  io.section = "fault geometry";
  sections::fault_geometry(a, io);
  if (a.faulttype >= 6 && a.faulttype <= 8) {
    io.section = "dimensions and backlimb";
    sections::dimensions_backlimb(a, io);
    io.section = "kinematic constraints";
    sections::kinematic_constraints(a, io);
  }
  io.section = "search method";
  sections::search_method(a, io);
  io.section = "objective function";
  sections::objective_function(a, io);
  io.section = "age order and terraces";
  sections::age_order_terraces(a, io);
  io.section = "result type";
  sections::result_type(a, io);
  const bool beds = a.dattypes[dattype_beds] == 1;
  const i32 r = a.resulttype;
  if ((r == 2 || r == 4 || r == 5) && beds) {
    io.section = "bed uncertainties";
    sections::bed_uncertainties(a, io);
  }
  if ((r == 4 || r == 5) && beds) {
    io.section = "correlation length";
    sections::correlation_length(a, io);
  }
  if (r == 2 || r == 4 || (r == 5 && !beds)) {
    io.section = "other uncertainties";
    sections::other_uncertainties(a, io);
  }
}

}  // namespace

int run(Dialogue& io, textio::Sink diagnostics) {
  Answers a;
  try {
    try {
      io.section = "options file";
      textio::ask_name(io, a.save_file, "Enter name of a file to save the options to: ");
      io.file.open(a.save_file.trimmed());
      sections_in_order(a, io);
      io.section = "closing records";
      if (a.fit_sigma == 1) textio::name_record(io.file, a.file_name);
      textio::ask_name(io, a.errs_file_name, "Input file name to save results to.");
      textio::name_record(io.file, a.errs_file_name);
      textio::empty_record(io.file);
      io.file.close();
    } catch (const std::bad_alloc&) {
      textio::stop_out_of_memory(textio::Cause::no_memory, ENOMEM);
    }
  } catch (const textio::Stop& stop) {
    io.out.flush();
    const std::string question = shown(io.question);
    textio::write_all(diagnostics, diagnostic(stop, Where{question, io.section, io.file.name()}));
    return stop.status();
  }
  io.out.flush();
  return 0;
}

}  // namespace app
