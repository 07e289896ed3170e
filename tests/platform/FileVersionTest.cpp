/*
 * Checks that a version stamp is found in a file's bytes wherever it lies, and that files without
 * a complete one are reported as having none.
 */
#include "FileVersion.h"
#include "TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {
// The QFile closes when the function returns, so the bytes are on disk before the caller reads the
// path.
QString writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = testsupport::scratchDir() + QLatin1Char('/') + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}
} // namespace

TEST(FileVersion, ReadsStampedFiles)
{
    struct Case
    {
        QByteArray content;
        bool found;
        int major, minor;
    };
    const QByteArray filler(3 << 20, 'x'); // spans several read blocks
    // In the third case a marker is followed by garbage: the search must go on past it to the real
    // stamp and give 3.1. A marker with only "x" after it is no version.
    const Case cases[] = {
        {"abc" + fileversion::versionStamp(QStringLiteral("1.25.3.4")) + "def", true, 1, 25},
        {filler + fileversion::versionStamp(QStringLiteral("2.7")), true, 2, 7},
        {fileversion::marker() + "garbage" + fileversion::versionStamp(QStringLiteral("3.1")), true,
         3, 1},
        {"no version here", false, 0, 0},
        {fileversion::marker() + "x", false, 0, 0},
    };
    int n = 0;
    for (const Case &c : cases) {
        fileversion::Version v;
        const QString path = writeFile(QStringLiteral("v%1.bin").arg(n++), c.content);
        ASSERT_EQ(fileversion::readFileVersion(path, &v), c.found) << n;
        if (c.found) {
            EXPECT_EQ(v.major, c.major);
            EXPECT_EQ(v.minor, c.minor);
        }
    }
    EXPECT_FALSE(fileversion::readFileVersion(QStringLiteral("/nonexistent/file"), nullptr));
}
