/*
 * Checks the exact text of the listing helpers, since blanks, colons and number formats are what
 * callers show. The questions are built in place with only the fields the helper reads, so no
 * dialogue or console is needed. The cases cover ordinary wording and its edges: empty prompts,
 * missing subjects, unequal counts and repeated placeholders.
 */
#include "dialogue/question_description.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace textio {
namespace {

/// A prompt that ends in its own punctuation takes no second colon; one cut
/// short keeps it; blanks after the punctuation do not count.
TEST(Answered, ColonOnlyWherePromptHasNoPunctuation) {
  // Each prompt is joined to the same answer, "7", so the expected texts differ only in the prompt
  // and the separator.
  struct Case {
    std::string_view prompt;
    std::string_view shown;
  };
  const Case cases[] = {
      {"Enter tip position limits as: xmin,xmax,ymin,ymax.",
       "Enter tip position limits as: xmin,xmax,ymin,ymax. 7"},
      {"Enter number of different data types: ", "Enter number of different data types: 7"},
      {"Choose type of backlimb deformation:", "Choose type of backlimb deformation: 7"},
      {"Fit for y intercepts of beds (0/1)?", "Fit for y intercepts of beds (0/1)? 7"},
      {"Choose Fault Type", "Choose Fault Type: 7"},
      {"Enter number of model parameters: (currently expecting at least N)",
       "Enter number of model parameters: (currently expecting at least N): 7"},
      {"Must fault tip stay above a specified fault bend at all times? (0=no,...",
       "Must fault tip stay above a specified fault bend at all times? (0=no,...: 7"},
      {"", ": 7"},
  };
  // Streaming the prompt names the failing case, as the cases share one assertion.
  for (const Case& c : cases) EXPECT_EQ(answered(c.prompt, "7"), c.shown) << c.prompt;
}

/// One name a value labels it; any other count leaves the values to be
/// shown unlabelled.
TEST(PartsText, LabelsEachValueByItsName) {
  constexpr std::string_view box[] = {"xmin", "xmax", "ymin", "ymax"};
  // Negative zero keeps its sign in the text, so ymax reads "-0".
  const double four[] = {-2000, 5000, -3000, -0.0};
  EXPECT_EQ(parts_text(box, four), "xmin -2000, xmax 5000, ymin -3000, ymax -0");
  // Covers a fraction, a value that is not a number and one large enough to need an exponent.
  const double odd[] = {0.1, std::numeric_limits<double>::quiet_NaN(), 1e300, 2.5};
  EXPECT_EQ(parts_text(box, odd), "xmin 0.1, xmax NaN, ymin 1e+300, ymax 2.5");
  const double three[] = {1, 2, 3};
  // Three values against four names give nothing, rather than labels for the first three.
  EXPECT_EQ(parts_text(box, three), "");
  // With no names at all the result is empty too.
  EXPECT_EQ(parts_text({}, three), "");
}

/// A subject goes inside the prompt's closing colon, so that the answer
/// still follows one colon.
TEST(ListingWithSubject, StandsBeforeTheClosingColon) {
  // The second line plays no part in the expected names: a question without `numbered` is listed
  // by its first line alone.
  constexpr std::string_view menu[] = {"Do you want to:", "(1) Box"};
  constexpr std::string_view count[] = {"Enter number of groups: "};
  constexpr std::string_view plain[] = {"Choose Fault Type"};
  const Question with_colon{.key = "a", .lines = menu, .subject = "non-parameter tip"};
  // The prompt's trailing blank is trimmed before the colon is looked for; otherwise the subject
  // would land after the colon.
  const Question trailing_blank{.key = "b", .lines = count, .subject = "beds sharing a dip"};
  const Question no_colon{.key = "c", .lines = plain, .subject = "the fault"};
  const Question none{.key = "d", .lines = menu};
  EXPECT_EQ(listing_with_subject(with_colon), "Do you want to (non-parameter tip):");
  EXPECT_EQ(listing_with_subject(trailing_blank), "Enter number of groups (beds sharing a dip):");
  EXPECT_EQ(listing_with_subject(no_colon), "Choose Fault Type (the fault)");
  EXPECT_EQ(listing_with_subject(none), "Do you want to:");
  // The colon put back after the subject is what answered() sees, so it adds a blank and no second
  // colon.
  EXPECT_EQ(answered(listing_with_subject(with_colon), "1  Box"),
            "Do you want to (non-parameter tip): 1  Box");
}

TEST(DerivedText, NumberWhatNameAndMeaning) {
  constexpr Derived plain{"nsegs", "fault segments", ""};
  // Two placeholders show that every one is replaced, not just the first.
  constexpr Derived meaning{"nparams", "model parameters", "a model holds {} values, {} at least"};
  // An empty meaning ends the text at the closing parenthesis, with no colon left hanging.
  EXPECT_EQ(derived_text(plain, 4), "4 fault segments (nsegs)");
  EXPECT_EQ(derived_text(meaning, -2),
            "-2 model parameters (nparams): a model holds -2 values, -2 at least");
}

}  // namespace
}  // namespace textio
