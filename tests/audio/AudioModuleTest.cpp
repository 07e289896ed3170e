#include "AudioModule.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

// The module of this build loads and gives an output, once. (Samples with no
// audio device are silent and return at once; a WAV file is not played here,
// as Qt's sample loader thread may outlive the test's application.)
TEST(AudioModule, LoadsFromTheBuild)
{
    AudioModule audio;
    AudioOutput *output = audio.output();
    ASSERT_NE(output, nullptr) << audio.error().toStdString();
    EXPECT_TRUE(audio.error().isEmpty());
    EXPECT_EQ(audio.output(), output);
    output->playSamples(QByteArray(2 * 220, '\0'), 22050);
}

// The module is looked for in the program's own folder only, where the
// build puts it beside each program and test binary that loads it.
TEST(AudioModule, IsLookedForInTheProgramFolderOnly)
{
    EXPECT_EQ(AudioModule::defaultCandidates().join(u'|').toStdString(),
              (QCoreApplication::applicationDirPath() + QStringLiteral("/") +
               QLatin1String(AudioModule::FileName))
                  .toStdString());
}

// Without the module every sound is silent: no output, an error naming the
// module and what failed, and it is tried only once.
TEST(AudioModule, MissingModuleIsSilentAndSaysWhy)
{
    const QString dir = testsupport::freshDir(QStringLiteral("AudioModuleMissing"));
    const QString notLibrary = dir + QStringLiteral("/libtavro_audio.so");
    QFile f(notLibrary);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("no ELF file");
    f.close();
    AudioModule audio({dir + QStringLiteral("/missing/libtavro_audio.so"), notLibrary});
    EXPECT_EQ(audio.output(), nullptr);
    const QString error = audio.error();
    EXPECT_TRUE(error.contains(QLatin1String(AudioModule::FileName)));
    EXPECT_TRUE(error.contains(QStringLiteral("missing"))) << error.toStdString();
    EXPECT_EQ(audio.output(), nullptr);
    EXPECT_EQ(audio.error(), error);
}
