// The main of every test binary: pins the locale, isolates the config folder
// in a scratch folder and creates the application object. Core test binaries
// get a QCoreApplication (their libraries link no widgets and need no
// display); widget test binaries, built with TAVRO_TEST_WIDGETS, a
// QApplication.

#include "TestAsanOptions.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#ifdef TAVRO_TEST_WIDGETS
#include <QApplication>
#include <QTest>
#include <QWidget>
#else
#include <QCoreApplication>
#endif
#include <QLocale>
#include <QString>

#include <clocale>
#include <cstring>
#include <memory>

namespace {

// Every case starts as it would in a process of its own:
// - with an empty config folder of its own, so what one case leaves in the
//   user's settings (the registry's file, the port map, a settings file named
//   without a folder) never reaches the next case that shares its process;
// - with no modifier key held: the application takes the held modifiers
//   from the last input event, so a case that ends with a Shift+key or a
//   Ctrl+click leaves them "held" for every window that asks the
//   application. A key release without modifiers lets them go, as the
//   operator's hand does;
// - without Qt's own dialogs asked for: a program's start-up asks for them
//   (windowframe::useQtsOwnDialogs), so a case that checks for them sees
//   what the code it runs asked for, not what an earlier case left.
class FreshCase : public testing::EmptyTestEventListener
{
public:
    void OnTestStart(const testing::TestInfo &) override
    {
#ifdef TAVRO_TEST_WIDGETS
        QWidget receiver;
        QTest::keyRelease(&receiver, Qt::Key_Shift, Qt::NoModifier);
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, false);
#endif
        qputenv("XDG_CONFIG_HOME", QStringLiteral("%1/config-%2")
                                       .arg(testsupport::scratchDir())
                                       .arg(++m_case)
                                       .toLocal8Bit());
    }

private:
    int m_case = 0;
};

} // namespace

// A binary that needs more options defines tavro_test_asan_options (they
// start with TAVRO_TEST_ASAN_OPTIONS). __asan_default_options itself is
// defined here alone and not weak: clang links its sanitizer runtime, with a
// weak empty __asan_default_options, into the binary ahead of this file, and
// of two weak definitions the linker keeps the first.
extern "C" __attribute__((weak)) const char *tavro_test_asan_options();

extern "C" __attribute__((visibility("default"), used)) const char *__asan_default_options()
{
    return tavro_test_asan_options ? tavro_test_asan_options() : TAVRO_TEST_ASAN_OPTIONS;
}

int main(int argc, char **argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0)
            listing = true;

    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());
    testing::InitGoogleTest(&argc, argv);
    if (listing)
        return RUN_ALL_TESTS();

    // Discovery runs the binary without the tests' environment, so the
    // platform is set here too when nothing chose one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_CONFIG_HOME",
            (testsupport::scratchDir() + QStringLiteral("/config")).toLocal8Bit());
    testing::UnitTest::GetInstance()->listeners().Append(new FreshCase);

#ifdef TAVRO_TEST_WIDGETS
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    return RUN_ALL_TESTS();
}
