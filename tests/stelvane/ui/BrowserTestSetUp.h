#pragma once

// Included by exactly one source of each test program that shows pages in
// the browser.

#include "TestAsanOptions.h"

#include <QCoreApplication>
#include <QtGlobal>

// QtWebEngine 6.4 itself frees one of its objects through a base without a
// virtual destructor; the sanitizer build would stop there. Our own code is
// checked by every other test binary.
extern "C" const char *tavro_test_asan_options()
{
    return TAVRO_TEST_ASAN_OPTIONS ":new_delete_type_mismatch=0";
}

namespace {

// Before the application exists: the browser needs shared GL contexts, and
// its sandbox cannot run in the test environment.
const bool browserSetUp = [] {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

} // namespace
