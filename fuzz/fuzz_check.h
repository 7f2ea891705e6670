#pragma once
// An invariant of a fuzz target. Names the broken invariant's line before stopping, so that a crash report says
// which one.
#include <cstdio>
#include <cstdlib>

#define Check(ok)                                                                \
  do {                                                                           \
    if (!(ok)) {                                                                 \
      std::fprintf(stderr, "invariant broken at line %d: %s\n", __LINE__, #ok); \
      std::abort();                                                              \
    }                                                                            \
  } while (0)
