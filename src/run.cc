#include "src/run.h"

namespace vornik {

int run(int, char**) { return 1; }

}  // namespace vornik
