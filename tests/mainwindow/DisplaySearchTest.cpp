// The display tests' window search by process and title: an empty answer is
// "no window shown" only when the search ended without an X error; one that
// ends with an X error every time has no answer and fails the test, so a
// check that a window has gone cannot pass on it. A stand-in for xdotool,
// first on the PATH, answers with X errors as a closing window makes the
// real one do.

#include "ManagedDisplay.h"
#include "ScopedEnv.h"
#include "TestSupport.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QProcessEnvironment>

namespace {

// More than the search is ever made again.
constexpr int Endless = 1000;

// A stand-in xdotool in a folder of its own: its first `xErrors` runs end
// with an X error and no output, the next ones print `answer` and end with
// `status`.
QString standIn(const QString &name, int xErrors, const char *answer, int status)
{
    const QString dir = testsupport::freshDir(name);
    QFile script(dir + QStringLiteral("/xdotool"));
    if (!script.open(QIODevice::WriteOnly))
        return QString();
    script.write(QStringLiteral(R"(#!/bin/sh
count="$(dirname "$0")/count"
n=$(cat "$count" 2>/dev/null || echo 0)
echo $((n + 1)) > "$count"
if [ "$n" -lt %1 ]; then
  echo 'X Error of failed request:  BadWindow (invalid Window parameter)' >&2
  exit 1
fi
printf '%2'
exit %3
)")
                     .arg(xErrors)
                     .arg(QString::fromLatin1(answer))
                     .arg(status)
                     .toLocal8Bit());
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    return dir;
}

TEST(DisplaySearch, AnswersAfterXErrorsAndFailsTheTestWhenNoSearchEndsWithoutOne)
{
    struct Case
    {
        const char *name;
        int xErrors;
        const char *answer;
        int status;
        QStringList windows;
        bool fails;
    };
    const Case cases[] = {
        {"a window found after three X errors", 3, "4194307\\n", 0, {"4194307"}, false},
        {"no window, no X error", 0, "", 1, {}, false},
        {"an X error every time", Endless, "", 1, {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = standIn(QString::fromLatin1(c.name), c.xErrors, c.answer, c.status);
        ASSERT_FALSE(dir.isEmpty());
        ScopedEnv path("PATH", dir.toLocal8Bit() + ':' + qgetenv("PATH"));
        testsupport::ManagedDisplay display;
        display.env = QProcessEnvironment::systemEnvironment();

        testing::TestPartResultArray failures;
        QStringList windows;
        {
            testing::ScopedFakeTestPartResultReporter reporter(
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
                &failures);
            windows = display.windowsNamed(4242, QStringLiteral("^READ Command"));
        }
        EXPECT_EQ(windows, c.windows);
        ASSERT_EQ(failures.size(), c.fails ? 1 : 0);
        if (c.fails) {
            const std::string message = failures.GetTestPartResult(0).message();
            EXPECT_NE(message.find("--pid 4242 --name ^READ Command"), std::string::npos)
                << message;
            EXPECT_NE(message.find("BadWindow"), std::string::npos) << message;
        }
    }
}

} // namespace
