// A stand-in for libFuzzer's main in the normal build, for all fuzz targets at
// once: feeds every file of a target's corpus to it once, in name order, so
// each seed and each kept crash reproducer runs under the ordinary compiler
// and its sanitizers on every test run. Plain C++, no Qt, like the libFuzzer
// driver the targets are written for.
//
//   fuzz_replay --all <corpus root>          every target over <root>/<name>/
//   fuzz_replay <target> <file or folder>... one target over the inputs given

#include "FuzzReplayTargets.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool readFile(const fs::path &path, std::vector<uint8_t> *out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

const FuzzReplayTarget *findTarget(const char *name)
{
    for (size_t i = 0; i < kFuzzReplayTargetCount; ++i)
        if (std::strcmp(kFuzzReplayTargets[i].name, name) == 0)
            return &kFuzzReplayTargets[i];
    return nullptr;
}

// The files of the folders and the files named, in name order; false (with
// the reason on stderr) when an argument is neither.
bool collectInputs(const std::vector<fs::path> &args, std::vector<fs::path> *inputs)
{
    for (const fs::path &arg : args) {
        std::error_code ec;
        if (fs::is_directory(arg, ec)) {
            for (const auto &entry : fs::recursive_directory_iterator(arg, ec))
                if (entry.is_regular_file())
                    inputs->push_back(entry.path());
        } else if (fs::is_regular_file(arg, ec)) {
            inputs->push_back(arg);
        } else {
            std::fprintf(stderr, "fuzz replay: %s is neither a file nor a folder\n", arg.c_str());
            return false;
        }
    }
    std::sort(inputs->begin(), inputs->end());
    return true;
}

// Runs one target over its inputs; the number of inputs run, or -1 when they
// cannot be read. A failed property or a sanitizer finding ends the process
// right after the line that names the input.
long replay(const FuzzReplayTarget &target, const std::vector<fs::path> &args, int *argc,
            char ***argv)
{
    std::vector<fs::path> inputs;
    if (!collectInputs(args, &inputs))
        return -1;
    if (inputs.empty()) {
        // A target whose corpus went missing would otherwise pass unseen.
        std::fprintf(stderr, "fuzz replay: %s has no inputs\n", target.name);
        return -1;
    }
    if (target.initialize)
        target.initialize(argc, argv);
    std::vector<uint8_t> bytes;
    for (const fs::path &input : inputs) {
        if (!readFile(input, &bytes)) {
            std::fprintf(stderr, "fuzz replay: cannot read %s\n", input.c_str());
            return -1;
        }
        std::fprintf(stderr, "fuzz replay: %s: %s (%zu bytes)\n", target.name, input.c_str(),
                     bytes.size());
        // An empty vector's data() may be null; libFuzzer never passes null.
        static const uint8_t none = 0;
        target.testOneInput(bytes.empty() ? &none : bytes.data(), bytes.size());
    }
    return long(inputs.size());
}

void usage()
{
    std::fprintf(stderr, "usage: fuzz_replay --all <corpus root>\n"
                         "       fuzz_replay <target> <file or folder>...\n"
                         "targets:");
    for (size_t i = 0; i < kFuzzReplayTargetCount; ++i)
        std::fprintf(stderr, " %s", kFuzzReplayTargets[i].name);
    std::fprintf(stderr, "\n");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        usage();
        return 2;
    }
    long total = 0;
    if (std::strcmp(argv[1], "--all") == 0) {
        if (argc != 3) {
            usage();
            return 2;
        }
        const fs::path root(argv[2]);
        for (size_t i = 0; i < kFuzzReplayTargetCount; ++i) {
            const long n =
                replay(kFuzzReplayTargets[i], {root / kFuzzReplayTargets[i].name}, &argc, &argv);
            if (n < 0)
                return 2;
            total += n;
        }
        std::printf("%zu targets, %ld inputs passed, 0 failed\n", kFuzzReplayTargetCount, total);
        return 0;
    }
    const FuzzReplayTarget *target = findTarget(argv[1]);
    if (!target) {
        std::fprintf(stderr, "fuzz replay: no target %s\n", argv[1]);
        usage();
        return 2;
    }
    total = replay(*target, std::vector<fs::path>(argv + 2, argv + argc), &argc, &argv);
    if (total < 0)
        return 2;
    std::printf("%ld passed, 0 failed\n", total);
    return 0;
}
