#pragma once

#include <cstdlib>

// A property a fuzz target insists on: when it fails, the target aborts, so
// libFuzzer keeps the input and the corpus replay in the tests fails.
inline void check(bool ok)
{
    if (!ok)
        std::abort();
}
