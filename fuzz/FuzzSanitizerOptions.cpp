// AddressSanitizer defaults for the libFuzzer builds of the targets (the
// ASAN_OPTIONS of a run still override each of them).
//
// A target runs millions of inputs in one process, each making thousands of
// small allocations through Qt. Qt's own frames keep no frame pointer, so the
// fast unwinder reads a few garbage frames past them: nearly every allocation
// then records a stack never seen before, ASan's stack store grows by every
// input and its look-up slows down with it, and a target that starts at
// several hundred inputs a second ends a ten-minute run at a few dozen. Two
// frames (the allocator and its caller) are the part of a stack that is
// right; they keep the store at its first size.
//
// The quarantine holds freed memory back so that a use after free is seen.
// An input frees far less than 16 MB, so a use of anything the same input
// freed is still caught; the default 256 MB only made every allocation touch
// cold memory.
//
// A crash found this way is kept and replays in the sanitizer build of the
// tests, which reports it with full stacks.
extern "C" const char *__asan_default_options()
{
    return "quarantine_size_mb=16:malloc_context_size=2";
}
