#include "sections/sections.h"
#include "textio/questions.h"
#include "textio/records.h"

namespace sections {

using namespace textio;

void search_method(Answers& a, Dialogue& io) {
  ask_existing_file(io, a.file_name, "Input Parameter File Name (with extension)");

  ask_choice(io, a.method,
             {"Choose Method: ", "(1) Grid Search", "(2) Grid Monte Carlo",
              "(3) Monte Carlo from a normal distribution", "(4) Metropolis-Hastings Algorithm",
              "(5) Adaptive Metropolis", "(6) Robust Adaptive Metropolis",
              "(7) Adaptive Parallel Tempering"},
             {1, 7}, "Invalid Command");
  int_record(io.file, a.method);
  if (a.method == 1) return;

  say(io, "Enter number of models to run: ");
  read(io, a.nmodels);
  if (a.method == 3) {
    /// The inversion program reads the model count right before the
    /// proposal file name, so the count waits until that file is accepted.
    ask_existing_name(io, a.file_name, "Enter filename to read proposal distribution from: ");
    long_record(io.file, a.nmodels);
    name_record(io.file, a.file_name);
    return;
  }
  long_record(io.file, a.nmodels);
  if (a.method == 2) return;

  if (a.method == 7) {
    ask_choice(io, a.save_at_interval, {"Do you want to save only every n models? (0/1)"}, kYesNo,
               "Error: Invalid Response");
    if (a.save_at_interval == 1) {
      key_record(io.file, "save_at_interval");
      say(io, "Enter interval at which to save model results:");
      read(io, a.nsave);
      int_record(io.file, a.nsave);
    }
  }

  ask_choice(io, a.init_mod_rand, {"Should initial model be (1) random or (2) specified?"}, {1, 2},
             "Invalid Command");
  if (a.init_mod_rand == 1) {
    int_record(io.file, a.init_mod_rand);
  } else {
    i32 count = a.nparams;
    if (a.method == 7) {
      /// Only a hint: a total below nparams is taken as typed.
      say(io, "Enter number of model parameters: (currently expecting at least ", a.nparams, ")");
      read(io, a.nparams_total);
      key_record(io.file, "nparams_total");
      int_record(io.file, a.nparams_total);
      count = a.nparams_total;
    }
    say(io, "Enter initial values for all ", count, "  parameters: ");
    a.init_model = Array<double>(count);
    read(io, a.init_model);
    int_record(io.file, a.init_mod_rand);
    real_list_record(io.file, a.init_model.span());
  }

  if (a.method == 5) {
    say(io, "Enter model number after which to begin using adapted covariance matrix");
    read(io, a.begin_adapt);
    int_record(io.file, a.begin_adapt);
  }

  if (a.method == 7) {
    ask_choice(io, a.nlevels, {"Enter number of temperature levels to use: "}, at_least(2),
               "Error: Must have 2 or more levels for APT algorithm.", Again::all);
    int_record(io.file, a.nlevels);
  }
}

}  // namespace sections
