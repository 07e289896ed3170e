#pragma once

// AddressSanitizer's defaults for the test binaries (`__asan_default_options`
// in TestMain.cpp; a binary that needs more defines `tavro_test_asan_options`
// returning these and its own; ASAN_OPTIONS overrides both). A freed block waits in quarantine
// before its memory is handed out again, so a use after free still finds it
// poisoned; the default 256 MB made each test process touch a quarter
// gigabyte of fresh pages, a quarter of its CPU time in page faults. 16 MB
// still covers far more than what a case frees between a free and a late use.
#define TAVRO_TEST_ASAN_OPTIONS "quarantine_size_mb=16"
