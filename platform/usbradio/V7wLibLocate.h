#pragma once

// Where a program looks for the USB radio library, in order:
//   1. its own program folder (an installed program keeps the library there);
//   2. the folder the build put it in (V7WLIB_BUILD_DIR, set for programs
//      and tests of this build tree);
//   3. the bare file name, which dlopen looks up along LD_LIBRARY_PATH, the
//      program's run path and the system folders.
// Each entry goes to dlopen as it is; the first that loads is the library.

#include "V7wLib.h"

#include <string>
#include <vector>

namespace v7wlib {

inline std::vector<std::string> candidatePaths(const std::string &programDir)
{
    std::vector<std::string> paths;
    if (!programDir.empty())
        paths.push_back(programDir + "/" V7WLIB_FILE_NAME);
#ifdef V7WLIB_BUILD_DIR
    paths.push_back(V7WLIB_BUILD_DIR "/" V7WLIB_FILE_NAME);
#endif
    paths.push_back(V7WLIB_FILE_NAME);
    return paths;
}

} // namespace v7wlib
