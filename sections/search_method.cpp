#include <string>

#include "sections/back.h"
#include "sections/implied.h"
#include "sections/sections.h"
#include "textio/questions.h"
#include "textio/records.h"

namespace sections {

using namespace textio;

namespace {

constexpr std::string_view kMethodMenu[] = {"Choose Method: ",
                                            "(1) Grid Search",
                                            "(2) Grid Monte Carlo",
                                            "(3) Monte Carlo from a normal distribution",
                                            "(4) Metropolis-Hastings Algorithm",
                                            "(5) Adaptive Metropolis",
                                            "(6) Robust Adaptive Metropolis",
                                            "(7) Adaptive Parallel Tempering"};
constexpr std::string_view kInitialModelMenu[] = {
    "Should initial model be (1) random or (2) specified?"};

}  // namespace

void search_method(Answers& a, Dialogue& io) {
  ask_existing_file(io, a.file_name, "Input Parameter File Name (with extension)");

  ask_choice(io, a.method, kMethodMenu, {1, 7}, "Invalid Command");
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

  ask_choice(io, a.init_mod_rand, kInitialModelMenu, {1, 2}, "Invalid Command");
  if (a.init_mod_rand == 1) {
    int_record(io.file, a.init_mod_rand);
  } else {
    i32 count = implied(a).nparams;
    if (a.method == 7) {
      /// Only a hint: a total below nparams is taken as typed.
      say(io, "Enter number of model parameters: (currently expecting at least ", implied(a).nparams, ")");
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

// -- reading back ---------------------------------------------------------------

namespace {

std::string initial_model_reading(i32 v) {
  return v == 1 ? "1  random" : v == 2 ? "2  specified" : std::to_string(v);
}

void initial_values_back(Answers& a, RecordSource& b, i32 count, std::string_view count_name) {
  b.real_list("init_model", "Enter initial values for all N parameters", a.init_model);
  b.count_must_be(a.init_model.size(), count, count_name);
  b.answer(a.init_model.span());
  b.commit();
}

}  // namespace

void search_method_back(Answers& a, RecordSource& b) {
  a.file_name = b.file_record("file_name", "Input Parameter File Name (with extension)");
  b.answer(a.file_name);
  b.commit();

  a.method = b.int_record("method", kMethodMenu[0], Allowed{1, 7});
  b.reading(menu_reading(kMethodMenu, a.method));
  b.answer(a.method);
  b.commit();
  if (a.method == 1) return;

  if (a.method == 3) {
    /// The count is written only with the accepted proposal file.
    a.nmodels = b.long_record("nmodels", "Enter number of models to run");
    a.file_name = b.file_record("file_name", "Enter filename to read proposal distribution from");
    b.answer(a.nmodels);
    b.answer(a.file_name);
    b.commit();
    return;
  }
  a.nmodels = b.long_record("nmodels", "Enter number of models to run");
  b.answer(a.nmodels);
  b.commit();
  if (a.method == 2) return;

  if (a.method == 7) {
    if (b.next_key({"save_at_interval", "only every n-th model is saved"}, "save_at_interval",
                   "Do you want to save only every n models? (0/1)")) {
      a.save_at_interval = 1;
      b.answer(1);
      b.commit();
      a.nsave = b.int_record("nsave", "Enter interval at which to save model results:");
      b.answer(a.nsave);
      b.commit();
    } else {
      a.save_at_interval = 0;
      b.answer(0);
    }
  }

  /// Method 7 writes the total count of a specified model first.
  if (a.method == 7 && b.next_key({"nparams_total", "the total number of model parameters follows"},
                                  "nparams_total", kInitialModelMenu[0])) {
    a.init_mod_rand = 2;
    b.answer(2);
    a.nparams_total = b.int_record("nparams_total", "Enter number of model parameters");
    b.answer(a.nparams_total);
    b.commit();
    a.init_mod_rand = b.int_record("init_mod_rand", kInitialModelMenu[0], Allowed{2, 2});
    b.reading(initial_model_reading(a.init_mod_rand));
    initial_values_back(a, b, a.nparams_total, "nparams_total");
  } else {
    a.init_mod_rand = b.int_record("init_mod_rand", kInitialModelMenu[0],
                                   a.method == 7 ? Allowed{1, 1} : Allowed{1, 2});
    b.reading(initial_model_reading(a.init_mod_rand));
    b.answer(a.init_mod_rand);
    if (a.init_mod_rand == 1) {
      b.commit();
    } else {
      initial_values_back(a, b, implied(a).nparams, "nparams");
    }
  }

  if (a.method == 5) {
    a.begin_adapt = b.int_record(
        "begin_adapt", "Enter model number after which to begin using adapted covariance matrix");
    b.answer(a.begin_adapt);
    b.commit();
  }
  if (a.method == 7) {
    a.nlevels = b.int_record("nlevels", "Enter number of temperature levels to use: ", at_least(2));
    b.answer(a.nlevels);
    b.commit();
  }
}

}  // namespace sections
