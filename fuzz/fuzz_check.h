// Invariant checks for the fuzz targets: a failed check prints what failed
// and aborts, which libFuzzer reports as a crash with the input kept.
#ifndef VORNIK_FUZZ_FUZZ_CHECK_H_
#define VORNIK_FUZZ_FUZZ_CHECK_H_

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (false)

#endif  // VORNIK_FUZZ_FUZZ_CHECK_H_
