/*
 * Checks that the callable built by parameterFileDialog turns a CParameterFile question into a
 * request to a CommonDialogBackend, and the backend's result back into a path. A scripted backend
 * stands behind it, so no real dialog opens. The test and the callable share that backend: the
 * answer is set before a call, and the recorded request is read after it. Load and save both go
 * through the same steps.
 */
#include "ParameterFileDialog.h"

#include "CommonDialogBackend.h"
#include "CommonDialogRules.h"

#include <gtest/gtest.h>

namespace {

// Answers the file dialogs as scripted and keeps what they were asked.
class ScriptedFiles : public CommonDialogBackend
{
public:
    FileDialogRequest seen;
    FileDialogResult answer;

    // Keeps a copy of the request, so the test can still read it once the call has returned.
    FileDialogResult fileDialog(const FileDialogRequest &r) override
    {
        seen = r;
        return answer;
    }
    ColorDialogResult colorDialog(const ColorDialogRequest &) override { return {}; }
    FontDialogResult fontDialog(const FontDialogRequest &) override { return {}; }
    PrintDialogResult printDialog(const PrintDialogRequest &) override { return {}; }
    PageSetupResult pageSetupDialog(const PageSetupRequest &) override { return {}; }
    double screenDpiY() const override { return 96.0; }
    qintptr defaultPrinterDC() const override { return 0; }
    qint32 systemColour(int) const override { return 0; }
};

// The save flag picks one of two opposite checks: saving asks before overwriting, loading insists
// that the file exists. A default extension is given for saving and left empty for loading.
CParameterFile::FileQuestion question(bool save)
{
    CParameterFile::FileQuestion q;
    q.save = save;
    q.title = save ? QStringLiteral("Tavro : save configuration")
                   : QStringLiteral("Tavro : load configuration");
    q.filter = QLatin1String(CParameterFile::Filter);
    q.filterIndex = 1;
    q.overwritePrompt = save;
    q.fileMustExist = !save;
    q.defaultExtension = save ? QLatin1String(CParameterFile::DefaultExtension) : QString();
    return q;
}

TEST(ParameterFileDialog, AsksTheCommonDialogsAndHandsBackTheChoice)
{
    for (bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "open");
        auto backend = std::make_shared<ScriptedFiles>();
        backend->answer.confirmed = true;
        backend->answer.paths = {QStringLiteral("/tmp/reader.cfg")};
        backend->answer.filterIndex = 1;
        const CParameterFile::FileDialog dialog = parameterFileDialog(backend);
        EXPECT_EQ(dialog(question(save)), QStringLiteral("/tmp/reader.cfg"));
        EXPECT_EQ(backend->seen.save, save);
        EXPECT_EQ(backend->seen.title, question(save).title);
        EXPECT_EQ(backend->seen.filterIndex, 1);
        // This has to stop the test on a wrong count, because the next line reads the first
        // filter.
        ASSERT_EQ(backend->seen.filters.size(), 2);
        EXPECT_EQ(backend->seen.filters[0].second, QStringLiteral("*.cfg"));
        if (save) {
            EXPECT_TRUE(backend->seen.flags & commondlg::OFN_OVERWRITEPROMPT);
            // The dialog adds the extension to a bare name: "cfg", not "*.cfg".
            EXPECT_EQ(backend->seen.defaultExt, QStringLiteral("cfg"));
        } else {
            EXPECT_TRUE(backend->seen.flags & commondlg::OFN_FILEMUSTEXIST);
        }

        // The callable already made sees this change through the shared backend, so the same
        // object is tested with a choice and then with none.
        backend->answer = {};
        EXPECT_TRUE(dialog(question(save)).isEmpty()) << "a cancel is no file";
    }
}

} // namespace
