#pragma once

// Where a program looks for the USB radio library: in its own program folder
// only, where the build and an installed program keep it. No other folder is
// searched (no build folder, no loader search path): whoever could write
// such a folder could put code into the program.

#include "V7wLib.h"

#include <string>
#include <unistd.h>
#include <vector>

namespace v7wlib {

// The folder of the running program file (links resolved); empty when it
// cannot be read.
inline std::string programDir()
{
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return std::string();
    const std::string file(path, size_t(n));
    const auto slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

// The library's path in `programDir`; none without a folder.
inline std::vector<std::string> candidatePaths(const std::string &programDir)
{
    if (programDir.empty())
        return {};
    return {programDir + "/" V7WLIB_FILE_NAME};
}

} // namespace v7wlib
