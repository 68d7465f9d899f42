/*
 * Runs explain_main on standard output and standard error, returning its status.
 */
#include "explainer/command_line.h"

int main(int argc, char** argv) {
  return app::explain_main(argc, argv, textio::Sink{1, nullptr}, textio::Sink{2, nullptr});
}
