#pragma once

#include <cstdio>
#include <cstdlib>

// A broken invariant in a fuzz target: says which one and aborts, so that libFuzzer keeps the input
// that broke it.
#define FUZZ_CHECK(condition, what)                                                          \
  do {                                                                                       \
    if (!(condition)) {                                                                      \
      std::fprintf(stderr, "%s:%d: broken invariant: %s (%s)\n", __FILE__, __LINE__, what, #condition); \
      std::abort();                                                                          \
    }                                                                                        \
  } while (0)
