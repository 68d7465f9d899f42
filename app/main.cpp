#include "app/run.h"

int main() {
  textio::Dialogue io(0, textio::Sink{1, nullptr});
  return app::run(io, textio::Sink{2, nullptr});
}
