/*
 * Checks GCommonDialog and its conversion rules, first against a scripted backend and then against
 * real Qt dialogs. In the scripted tests the fixture and the dialog object share one
 * ScriptedDialogs: a test fills in an answer, calls a VB method, then reads the recorded request
 * for what was sent and its own by-reference arguments for what came back. The rules for filters,
 * rounding and titles are called directly. The Qt tests switch to Qt's own dialogs first and queue
 * a timer before each blocking call, so that the checks and the closing run while the dialog is
 * open.
 */
#include "GCommonDialog.h"
#include "CommonDialogRules.h"
#include "QtCommonDialogBackend.h"
#include "QtsOwnDialog.h"
#include "TestSupport.h"
#include "WindowFrame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QHeaderView>
#include <QPrinter>
#include <QTimer>
#include <QTreeView>

#include <functional>

using namespace commondlg;

namespace {

// Plays the operator: records what each dialog was asked and answers as
// scripted.
class ScriptedDialogs : public CommonDialogBackend
{
public:
    // Each call overwrites the request of its kind, so a test must read it before the next call.
    // The answers stay as set until a test changes them.
    FileDialogRequest fileSeen;
    FileDialogResult fileAnswer;
    ColorDialogRequest colorSeen;
    ColorDialogResult colorAnswer;
    FontDialogRequest fontSeen;
    FontDialogResult fontAnswer;
    PrintDialogRequest printSeen;
    PrintDialogResult printAnswer;
    PageSetupRequest pageSeen;
    PageSetupResult pageAnswer;

    FileDialogResult fileDialog(const FileDialogRequest &r) override
    {
        fileSeen = r;
        return fileAnswer;
    }
    ColorDialogResult colorDialog(const ColorDialogRequest &r) override
    {
        colorSeen = r;
        ColorDialogResult a = colorAnswer;
        // The custom colours come from the request and not from the script. Slot 3 is changed even
        // when the answer is a cancel, which lets a test see that the edited set reaches the
        // dialog object either way.
        a.customColours = r.customColours;
        a.customColours[3] = 0x123456; // the operator edits a custom colour
        return a;
    }
    FontDialogResult fontDialog(const FontDialogRequest &r) override
    {
        fontSeen = r;
        return fontAnswer;
    }
    PrintDialogResult printDialog(const PrintDialogRequest &r) override
    {
        printSeen = r;
        return printAnswer;
    }
    PageSetupResult pageSetupDialog(const PageSetupRequest &r) override
    {
        pageSeen = r;
        return pageAnswer;
    }
    // At 96 dots per inch a 12 point font is 16 pixels high, the figure the font test expects.
    double screenDpiY() const override { return 96.0; }
    qintptr defaultPrinterDC() const override { return 77; }
    // Gives each index its own value, so a mixed-up index would show.
    qint32 systemColour(int index) const override { return 0x010000 * index + 5; }
};

// Built from a QChar because a QString made from the char literal "\\0" would stop at the zero and
// be empty.
QString nul()
{
    return QString(QChar(0));
}

struct GCommonDialogTest : testing::Test
{
    // Must be declared before dlg: members are initialised in this order, and dlg is built from
    // op. GoogleTest makes a new fixture for each test, so answers and custom colours don't carry
    // over between tests.
    std::shared_ptr<ScriptedDialogs> op = std::make_shared<ScriptedDialogs>();
    GCommonDialog dlg{op};
};

} // namespace

TEST(CommonDialogRulesTest, FilterBecomesNulSeparatedEntries)
{
    // Each description and each pattern ends in a NUL, and one more NUL closes the list. The blank
    // before the last pattern is kept.
    const QString c = convertFilter(QStringLiteral("Textfile (*.txt)|*.txt|All (*.*)| *.*"));
    EXPECT_EQ(c, QStringLiteral("Textfile (*.txt)") + nul() + "*.txt" + nul() + "All (*.*)" +
                     nul() + " *.*" + nul() + nul());
    // An entry is a description with its pattern, so four texts make two entries. filterEntry
    // counts them from 1 and gives an empty string past the end.
    EXPECT_EQ(filterEntries(c).size(), 2);
    EXPECT_EQ(filterEntry(c, 2), QStringLiteral("All (*.*)") + nul() + " *.*");
    EXPECT_TRUE(filterEntry(c, 3).isEmpty());
    // ":" separates as well.
    const QString colon = convertFilter(QStringLiteral("Log:*.log"));
    EXPECT_EQ(filterEntries(colon), (QList<QPair<QString, QString>>{{"Log", "*.log"}}));
}

// However the extension is given, the dialog is asked for it bare; a pattern
// of several or any extension asks for none.
TEST_F(GCommonDialogTest, DefaultExtensionReachesTheDialogBare)
{
    const QPair<QString, QString> cases[] = {
        {"*.cfg", "cfg"}, {".ini", "ini"}, {"log", "log"},  {" *.txt ", "txt"},
        {"*.*", ""},      {"*", ""},       {"*.a;*.b", ""}, {"", ""},
    };
    for (const auto &[given, bare] : cases) {
        // A cancel is enough here, since the backend records the request before it answers.
        op->fileAnswer.confirmed = false;
        // Declared anew in each pass because a cancelled call changes these arguments.
        QString name, title, filter;
        qint32 index = 1, flags = 0;
        dlg.VBGetSaveFileName(name, title, true, filter, index, {}, {}, given, nullptr, flags);
        EXPECT_EQ(op->fileSeen.defaultExt, bare) << given.toStdString();
    }
}

TEST(CommonDialogRulesTest, RoundingAndSizes)
{
    struct Case
    {
        double value;
        qint64 rounded;
    };
    // A half goes to the even neighbour: 2.5 gives 2, but 3.5 gives 4.
    for (const Case c : {Case{2.5, 2}, Case{3.5, 4}, Case{-2.5, -2}, Case{25.4, 25}, Case{0.5, 0}})
        EXPECT_EQ(roundHalfEven(c.value), c.rounded) << c.value;
    // 12 points * 96 / 72 is 16 pixels. In a Windows LOGFONT a negative height means the height of
    // the characters, not of the cell.
    EXPECT_EQ(logFontHeight(12, 96), -16);
    EXPECT_EQ(pointSizeTenths(12), 120);
    EXPECT_EQ(pointSizeTenths(8.25), 82); // 82.5 to even
    // 2540 / 100 is 25.4, rounded to 25.
    EXPECT_EQ(marginFromDialog(2540, 100), 25);
    EXPECT_EQ(fileTitle(QStringLiteral("C:\\logs\\a.txt")), QStringLiteral("a.txt"));
    EXPECT_EQ(fileTitle(QStringLiteral("/tmp/b.cfg")), QStringLiteral("b.cfg"));
    // A path that ends in a separator, or a name with a wildcard, has no title.
    EXPECT_TRUE(fileTitle(QStringLiteral("/tmp/")).isEmpty());
    EXPECT_TRUE(fileTitle(QStringLiteral("/tmp/*.cfg")).isEmpty());
}

TEST_F(GCommonDialogTest, OpenConfirmedWithTheSecondFilter)
{
    op->fileAnswer.confirmed = true;
    op->fileAnswer.paths = {QStringLiteral("/data/run/reader.cfg")};
    op->fileAnswer.filterIndex = 2;
    op->fileAnswer.flags = OFN_FILEMUSTEXIST | OFN_READONLY;

    QString name, title, filter = QStringLiteral("Textfile (*.txt)|*.txt|All (*.*)| *.*");
    bool readOnly = false;
    qint32 index = 1, flags = OFN_ENABLEHOOK | 0x8;
    ASSERT_TRUE(dlg.VBGetOpenFileName(name, title, true, false, readOnly, true, filter, index, {},
                                      QStringLiteral("Open"), {}, nullptr, flags));
    // The hook flag passed in is dropped, 0x8 goes through unchanged, and the call adds the other
    // two.
    EXPECT_EQ(op->fileSeen.flags, 0x8 | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
    EXPECT_EQ(op->fileSeen.filters.size(), 2);
    EXPECT_EQ(name, QStringLiteral("/data/run/reader.cfg"));
    EXPECT_EQ(title, QStringLiteral("reader.cfg"));
    EXPECT_EQ(index, 2);
    // Only the chosen entry comes back, not the list passed in, so a caller that wants to offer
    // the whole list again must set it again.
    EXPECT_EQ(filter, QStringLiteral("All (*.*)") + nul() + " *.*");
    // Taken from OFN_READONLY in the flags of the answer.
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(flags, OFN_FILEMUSTEXIST | OFN_READONLY);
    EXPECT_EQ(dlg.APIReturn(), 1);
}

TEST_F(GCommonDialogTest, CancelledFileDialogsClearTheirArguments)
{
    op->fileAnswer.confirmed = false;
    QString name = QStringLiteral("x"), title = QStringLiteral("y"),
            filter = QStringLiteral("A|*.a");
    bool readOnly = true;
    qint32 index = 1, flags = 5;
    EXPECT_FALSE(dlg.VBGetOpenFileName(name, title, false, false, readOnly, false, filter, index,
                                       {}, {}, {}, nullptr, flags));
    EXPECT_TRUE(name.isEmpty() && title.isEmpty() && filter.isEmpty());
    EXPECT_EQ(flags, 0);
    // A cancelled open sets the index to -1, while a cancelled save below sets it to 0.
    EXPECT_EQ(index, -1);
    EXPECT_EQ(dlg.ExtendedError(), 0);
    EXPECT_TRUE(readOnly); // left as it was

    // The cancel above emptied the filter and changed the index, so both are set again for the
    // save dialog.
    filter = QStringLiteral("A|*.a");
    index = 1;
    // The backend's error code passes through to ExtendedError, while the method itself still
    // returns false as for a plain cancel.
    op->fileAnswer.extendedError = 0x3003;
    EXPECT_FALSE(
        dlg.VBGetSaveFileName(name, title, true, filter, index, {}, {}, {}, nullptr, flags));
    EXPECT_EQ(op->fileSeen.flags, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(dlg.ExtendedError(), 0x3003);
}

TEST_F(GCommonDialogTest, ColourDialogAndCustomColours)
{
    EXPECT_EQ(dlg.CustomColor(0), op->systemColour(0));
    // The slots run from 0 to 15; an index outside them gives -1.
    EXPECT_EQ(dlg.CustomColor(16), -1);
    EXPECT_EQ(dlg.CustomColor(-1), -1);

    op->colorAnswer.confirmed = false;
    qint32 colour = 0x00FF00;
    EXPECT_FALSE(dlg.VBChooseColor(colour, true, true, false, nullptr));
    // A cancel overwrites the caller's colour, so the old one must be kept elsewhere if it is
    // still needed.
    EXPECT_EQ(colour, -1);
    EXPECT_EQ(op->colorSeen.flags, CC_RGBINIT | CC_ANYCOLOR | CC_FULLOPEN);
    EXPECT_EQ(dlg.CustomColor(3), 0x123456); // kept across dialogs of the instance

    op->colorAnswer.confirmed = true;
    op->colorAnswer.colour = 0x0000FF;
    colour = 0;
    EXPECT_TRUE(dlg.VBChooseColor(colour, false, false, true, nullptr));
    // The opposite booleans give the opposite flags: solid colours instead of any, and the full
    // view prevented instead of opened.
    EXPECT_EQ(op->colorSeen.flags, CC_RGBINIT | CC_SOLIDCOLOR | CC_PREVENTFULLOPEN);
    EXPECT_EQ(colour, 0x0000FF);
}

TEST_F(GCommonDialogTest, FontDialogFlagsSizesAndResult)
{
    QFont font(QStringLiteral("Courier New"));
    font.setPointSize(12);
    // Starts at -1 so that the 0 written by the call can be told from an untouched variable.
    qintptr dc = -1;
    qint32 colour = 0, flags = 0;
    op->fontAnswer.confirmed = false;
    EXPECT_FALSE(dlg.VBChooseFont(font, dc, nullptr, colour, 0, 0, flags));
    EXPECT_EQ(op->fontSeen.flags, 0x41);
    EXPECT_EQ(dc, 0);
    EXPECT_EQ(op->fontSeen.font.height, -16);
    EXPECT_EQ(op->fontSeen.pointSizeTenths, 120);
    EXPECT_EQ(font.pointSize(), 12); // unchanged after a cancel

    // Printer fonts asked for: the default printer's context, no screen fonts.
    dc = -1;
    flags = CF_PRINTERFONTS | CF_ENABLEHOOK;
    colour = 0xFF;
    dlg.VBChooseFont(font, dc, nullptr, colour, 8, 0, flags);
    EXPECT_EQ(dc, 77);
    // The hook flag is dropped here too. Compared with the first call, the colour is not 0 and a
    // size limit of 8 is given, and the request gains CF_EFFECTS and CF_LIMITSIZE.
    EXPECT_EQ(op->fontSeen.flags,
              CF_PRINTERFONTS | CF_EFFECTS | CF_LIMITSIZE | CF_INITTOLOGFONTSTRUCT);

    op->fontAnswer.confirmed = true;
    op->fontAnswer.pointSizeTenths = 105;
    op->fontAnswer.fontType = BOLD_FONTTYPE;
    op->fontAnswer.font.weight = 700;
    op->fontAnswer.font.italic = true;
    op->fontAnswer.font.faceName = QStringLiteral("Arial");
    op->fontAnswer.flags = 0x41;
    op->fontAnswer.colour = 0x00FF00;
    // The call before left 77 here and may have changed the flags, so both start afresh.
    dc = -1;
    flags = 0;
    ASSERT_TRUE(dlg.VBChooseFont(font, dc, nullptr, colour, 0, 0, flags));
    // 105 tenths are 10.5 points; the whole-number pointSize() could not show the half.
    EXPECT_DOUBLE_EQ(font.pointSizeF(), 10.5);
    EXPECT_TRUE(font.bold());
    EXPECT_TRUE(font.italic());
    EXPECT_EQ(font.family(), QStringLiteral("Arial"));
    EXPECT_EQ(colour, 0x00FF00);
}

TEST_F(GCommonDialogTest, PrintDialogFlagsAndResult)
{
    // Receives a plain pointer to the printer that op->printAnswer holds by shared_ptr. The caller
    // doesn't own it, and it is valid only as long as some shared_ptr keeps the printer alive.
    QPrinter *hdc = nullptr;
    qint32 range = 1, from = 2, to = 5, copies = 0;
    bool toFile = false, collate = true;
    op->printAnswer.confirmed = true;
    op->printAnswer.printer = std::make_shared<QPrinter>();
    op->printAnswer.flags = PD_SELECTION | PD_PRINTTOFILE;
    op->printAnswer.fromPage = 3;
    op->printAnswer.toPage = 4;
    op->printAnswer.devMode.copies = 2;
    op->printAnswer.devMode.collate = false;
    op->printAnswer.devMode.orientation = 2;
    QPrinter target;
    ASSERT_TRUE(dlg.VBPrintDlg(hdc, range, false, from, to, true, copies, false, false, toFile,
                               collate, false, nullptr, &target));
    // The range 1 goes out as PD_PAGENUMS, and below PD_SELECTION in the answer comes back as
    // range 2.
    EXPECT_EQ(op->printSeen.flags, PD_NOSELECTION | PD_COLLATE | PD_HIDEPRINTTOFILE |
                                       PD_USEDEVMODECOPIES | PD_RETURNDC | PD_PAGENUMS);
    EXPECT_EQ(op->printSeen.minPage, 1);
    EXPECT_EQ(op->printSeen.maxPage, 65535);
    EXPECT_EQ(hdc, op->printAnswer.printer.get());
    EXPECT_EQ(range, 2);
    EXPECT_EQ(from, 3);
    EXPECT_EQ(to, 4);
    EXPECT_TRUE(toFile);
    // The copies and the collating come from the answer's devMode, in keeping with
    // PD_USEDEVMODECOPIES in the request.
    EXPECT_EQ(copies, 2);
    EXPECT_FALSE(collate);
    // The target printer passed in takes over the settings as well: orientation 2 becomes
    // landscape.
    EXPECT_EQ(target.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(target.copyCount(), 2);
}

TEST_F(GCommonDialogTest, PageSetupScalesMargins)
{
    qint32 left = 20, minLeft = 5, right = 10, minRight = 0, top = 0, minTop = 0, bottom = 0,
           minBottom = 0, paper = 0, orientation = 0, quality = 0;
    op->pageAnswer.result = 0x10000; // low 16 bits zero: not confirmed
    EXPECT_FALSE(dlg.VBPageSetupDlg(nullptr, false, true, false, false, left, minLeft, right,
                                    minRight, top, minTop, bottom, minBottom, paper, orientation,
                                    quality, 1));
    // The last argument picks the unit. With 1 the margins are millimetres and the dialog works in
    // hundredths of them, so 20 becomes 2000.
    EXPECT_EQ(op->pageSeen.left, 2000);
    EXPECT_EQ(op->pageSeen.minLeft, 500);
    EXPECT_EQ(op->pageSeen.flags, PSD_MARGINS | PSD_MINMARGINS | PSD_DISABLEORIENTATION |
                                      PSD_INHUNDREDTHSOFMILLIMETERS);
    // Unlike the file dialogs, an unconfirmed page setup leaves the caller's value as it was.
    EXPECT_EQ(left, 20);

    op->pageAnswer.result = 1;
    op->pageAnswer.left = 2540;
    op->pageAnswer.devMode.paperSize = 9;
    EXPECT_TRUE(dlg.VBPageSetupDlg(nullptr, false, false, false, false, left, minLeft, right,
                                   minRight, top, minTop, bottom, minBottom, paper, orientation,
                                   quality, 1));
    // Back from hundredths: 2540 is 25.4 millimetres, rounded to a whole 25.
    EXPECT_EQ(left, 25);
    EXPECT_EQ(paper, 9);
    EXPECT_EQ(dlg.APIReturn(), 0);

    // With unit 0 the margins are inches and go out in thousandths, so 1 becomes 1000.
    left = 1;
    dlg.VBPageSetupDlg(nullptr, false, false, false, false, left, minLeft, right, minRight, top,
                       minTop, bottom, minBottom, paper, orientation, quality, 0);
    EXPECT_EQ(op->pageSeen.left, 1000);
    EXPECT_TRUE(op->pageSeen.flags & PSD_INTHOUSANDTHSOFINCHES);
}

TEST(QtCommonDialogBackendTest, FileDialogShowsTheFiltersAndReturnsTheChoice)
{
    // As each program's start-up does.
    windowframe::useQtsOwnDialogs();
    // The pattern is trimmed and *.* becomes a plain *, which in Qt also matches names without a
    // dot.
    EXPECT_EQ(
        QtCommonDialogBackend::qtNameFilter(QStringLiteral("All (*.*)"), QStringLiteral(" *.*")),
        QStringLiteral("All (*.*) (*)"));
    // Qt separates the patterns of one filter by blanks, not by semicolons.
    EXPECT_EQ(
        QtCommonDialogBackend::qtNameFilter(QStringLiteral("Logs"), QStringLiteral("*.log;*.txt")),
        QStringLiteral("Logs (*.log *.txt)"));

    const QString dir = testsupport::freshDir(QStringLiteral("filedialog"));
    QFile f(dir + QStringLiteral("/reader.cfg"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    QStringList offered;
    QSize opened, hint;
    bool columnsInView = false;
    bool qtsOwn = false;
    // The open call below blocks in the dialog's own event loop, so this must be queued before it.
    // The timer fires inside that loop, when the dialog is the active modal widget. The captured
    // locals are still alive then because the test is waiting in the call.
    QTimer::singleShot(0, [&] {
        auto *fd = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(fd, nullptr);
        qtsOwn = testsupport::isQtsOwnDialog(fd);
        offered = fd->nameFilters();
        // Read before the resize below, so this is the size the dialog opened with.
        opened = fd->size();
        hint = fd->sizeHint();
        // Every column of the detailed list in view, the date last.
        fd->setViewMode(QFileDialog::Detail);
        if (auto *view = fd->findChild<QTreeView *>()) {
            const QHeaderView *header = view->header();
            // Columns can be reordered, so the last one shown is looked up by its visual position.
            const int last = header->logicalIndex(header->count() - 1);
            // The right edge of the last column must lie within the visible width, or the operator
            // would have to scroll to see it.
            columnsInView = header->sectionViewportPosition(last) + header->sectionSize(last) <=
                            view->viewport()->width();
        }
        // A size set on purpose, which the second opening below must show again.
        fd->resize(700, 500);
        fd->selectFile(dir + QStringLiteral("/reader.cfg"));
        // QFileDialog::accept is protected, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(fd, "accept");
    });
    GCommonDialog dlg;
    QString name, title, filter = QStringLiteral("Configuration (*.cfg)|*.cfg|All (*.*)| *.*");
    bool readOnly = false;
    qint32 index = 1, flags = 0;
    ASSERT_TRUE(dlg.VBGetOpenFileName(name, title, true, false, readOnly, false, filter, index, dir,
                                      QStringLiteral("Open"), {}, nullptr, flags));
    EXPECT_EQ(offered, QStringList({"Configuration (*.cfg) (*.cfg)", "All (*.*) (*)"}));
    // A window of the program, not the desktop's dialog (which stacks as the
    // desktop likes).
    EXPECT_TRUE(qtsOwn);
    EXPECT_GE(opened.width(), hint.width());
    EXPECT_GE(opened.height(), hint.height());
    EXPECT_TRUE(columnsInView);
    EXPECT_EQ(title, QStringLiteral("reader.cfg"));
    // Filters count from 1, so this is the first one.
    EXPECT_EQ(index, 1);

    // The next opening takes the size the operator left.
    QSize reopened;
    // Queued before the call for the same reason. Closing the dialog counts as a cancel and lets
    // the call return.
    QTimer::singleShot(0, [&] {
        reopened = QApplication::activeModalWidget()->size();
        QApplication::activeModalWidget()->close();
    });
    EXPECT_FALSE(dlg.VBGetOpenFileName(name, title, true, false, readOnly, false, filter, index,
                                       dir, {}, {}, nullptr, flags));
    EXPECT_EQ(index, -1);
    EXPECT_EQ(reopened, QSize(700, 500));
}

// The colour and font dialogs are Qt's own as well, windows of the program
// like its other boxes.
TEST(QtCommonDialogBackendTest, ColourAndFontDialogsAreQtsOwn)
{
    windowframe::useQtsOwnDialogs();
    QtCommonDialogBackend backend;
    // Each case pairs a call that opens a dialog with the check for its type, so both dialogs go
    // through the same loop.
    const struct
    {
        const char *dialog;
        std::function<void()> open;
        std::function<bool(QWidget *)> qtsOwn;
    } cases[] = {
        {"colour", [&] { backend.colorDialog({}); },
         [](QWidget *shown) {
             // The cast gives null for another kind of dialog or for no window at all, so the
             // check then fails instead of crashing.
             const auto *dialog = qobject_cast<QColorDialog *>(shown);
             return dialog && testsupport::isQtsOwnDialog(dialog);
         }},
        {"font", [&] { backend.fontDialog({}); },
         [](QWidget *shown) {
             const auto *dialog = qobject_cast<QFontDialog *>(shown);
             return dialog && testsupport::isQtsOwnDialog(dialog);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dialog);
        bool qtsOwn = false;
        // Must be queued before c.open(), which doesn't return until the dialog is closed.
        QTimer::singleShot(0, [&] {
            QWidget *shown = QApplication::activeModalWidget();
            qtsOwn = c.qtsOwn(shown);
            // Rejecting ends the dialog's event loop; without it c.open() would wait for an
            // operator.
            if (auto *dialog = qobject_cast<QDialog *>(shown))
                dialog->reject();
        });
        c.open();
        EXPECT_TRUE(qtsOwn);
    }
}
