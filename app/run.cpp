/*
 * Holds the whole dialogue once: asks for the options file's name and opens it, goes through the
 * sections in order, writes the closing records and closes the file. One Answers object passes
 * through the sections, and what it holds so far decides which of the later ones are asked.
 * io.section is set ahead of each step, so that a Stop is reported with the section it came from.
 */
#include "app/run.h"

#include <cerrno>
#include <new>
#include <string>

#include "sections/answers.h"
#include "app/diagnostic.h"
#include "sections/flow.h"
#include "sections/sections.h"
#include "textio/questions.h"
#include "textio/records.h"
#include "textio/stop.h"

namespace app {

namespace {

using sections::Answers;
using textio::Dialogue;

/// A console line as a person saw it: without the leading blank and line end.
std::string shown(std::string_view line) {
  if (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  // At most 120 bytes come back: a line of 121 is cut to its first 117 and three dots.
  if (line.size() > 120) return std::string(line.substr(0, 117)) + "...";
  return std::string(line);
}

// The asks_ checks read a as filled so far, so moving a section can change which questions are
// asked.
void sections_in_order(Answers& a, Dialogue& io) {
  io.section = sections::kSectionDataTypes;
  sections::data_types(a, io);
  io.section = sections::kSectionFaultTip;
  sections::fault_tip(a, io);
  io.section = sections::kSectionFaultGeometry;
  sections::fault_geometry(a, io);
  if (sections::asks_segments(a)) {
    io.section = sections::kSectionDimensions;
    sections::dimensions_backlimb(a, io);
    io.section = sections::kSectionConstraints;
    sections::kinematic_constraints(a, io);
  }
  io.section = sections::kSectionSearchMethod;
  sections::search_method(a, io);
  io.section = sections::kSectionObjective;
  sections::objective_function(a, io);
  io.section = sections::kSectionAgeOrder;
  sections::age_order_terraces(a, io);
  io.section = sections::kSectionResultType;
  sections::result_type(a, io);
  if (sections::asks_bed_uncertainties(a)) {
    io.section = sections::kSectionBedUncertainties;
    sections::bed_uncertainties(a, io);
  }
  if (sections::asks_correlation_length(a)) {
    io.section = sections::kSectionCorrelation;
    sections::correlation_length(a, io);
  }
  if (sections::asks_other_uncertainties(a)) {
    io.section = sections::kSectionOtherUncertainties;
    sections::other_uncertainties(a, io);
  }
}

}  // namespace

int run(Dialogue& io, textio::Sink diagnostics) {
  Answers a;
  try {
    // Two levels are needed because a Stop raised in the bad_alloc handler would pass by a catch
    // beside it; the outer try takes it.
    try {
      io.section = sections::kSectionOptionsFile;
      textio::ask_name(io, a.save_file, "Enter name of a file to save the options to: ");
      io.file.open(a.save_file.trimmed());
      sections_in_order(a, io);
      io.section = sections::kSectionClosing;
      if (sections::writes_closing_file_name(a)) textio::name_record(io.file, a.file_name);
      textio::ask_name(io, a.errs_file_name, "Input file name to save results to.");
      textio::name_record(io.file, a.errs_file_name);
      textio::empty_record(io.file);
      io.file.close();
    } catch (const std::bad_alloc&) {
      textio::stop_out_of_memory(textio::Cause::no_memory, ENOMEM);
    }
  } catch (const textio::Stop& stop) {
    // Pending prompts go out before the diagnostic, so that the two appear in order.
    io.out.flush();
    const std::string question = shown(io.question);
    textio::write_all(diagnostics, diagnostic(stop, Where{question, io.section, io.file.name()}));
    return stop.status();
  }
  io.out.flush();
  return 0;
}

}  // namespace app
