#pragma once
/// The question sections, in the order the run asks them. Each reads the
/// answers of earlier sections, asks its own questions and appends its
/// records to the options file.

#include "dialogue/dialogue.h"
#include "sections/answers.h"
#include "sections/flow.h"

namespace sections {

using textio::Dialogue;

void data_types(Answers& a, Dialogue& io);
void fault_tip(Answers& a, Dialogue& io);
void fault_geometry(Answers& a, Dialogue& io);
void dimensions_backlimb(Answers& a, Dialogue& io);
void kinematic_constraints(Answers& a, Dialogue& io);
void search_method(Answers& a, Dialogue& io);
void objective_function(Answers& a, Dialogue& io);
void age_order_terraces(Answers& a, Dialogue& io);
void result_type(Answers& a, Dialogue& io);
void bed_uncertainties(Answers& a, Dialogue& io);
void correlation_length(Answers& a, Dialogue& io);
void other_uncertainties(Answers& a, Dialogue& io);
/// The records after the last section: the results file's name among them.
void closing(Answers& a, Dialogue& io);

/// Asks the questions of section s (one of kOrder).
void ask_section(Section s, Answers& a, Dialogue& io);

}  // namespace sections
