#pragma once

#include <cstddef>
#include <cstdint>

// One fuzz target of the replay program: its name (the name of its source and
// of its corpus folder), its entry point, and its optional initializer (null
// when the target has none).
struct FuzzReplayTarget
{
    const char *name;
    int (*testOneInput)(const uint8_t *data, size_t size);
    int (*initialize)(int *argc, char ***argv);
};

// Every target, in the order of fuzz/CMakeLists.txt (a generated source).
extern const FuzzReplayTarget kFuzzReplayTargets[];
extern const size_t kFuzzReplayTargetCount;
