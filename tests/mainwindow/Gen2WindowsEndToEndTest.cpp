// The Gen2 sequence editor and the kill window in the whole program against
// a simulated Gen2 reader: the Transponder menu opens them, and what the
// reader receives is checked byte for byte.

#include "OperatorTyping.h"
#include "TransponderDialogRig.h"
#include "UhfSimReader.h"

#include "KelvoComm.h"
#include "ShowHideLog.h"
#include "SteppingClock.h"
#include "frmGen2Personalisieren.h"
#include "frmInfo.h"
#include "frmKillTag.h"
#include "frmMessage.h"
#include "frmWriteEPCgen2.h"
#include "ucByteEingabe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using namespace kelvosim;

// Every test here builds its own rig around a simulated reader, opens a window through the name of
// its menu action and works the controls. It then checks what came of it: the request the reader
// heard, the tag's state, the saved settings or the message boxes. Requests are compared as text,
// the command number and a colon followed by the data in hex. The sequence editor comes first,
// then the kill window, then the personalisation job, whose dialog leads to a write page and back.
// Settings a window should start with are put into the ini text or the app object before it opens.
// A closed window may be gone, so windows are held in QPointer and tested again after a send.
constexpr quint16 Gen2Reader = 0x2185;
constexpr quint32 KillPassword = 0xCAFEBABE;
const QString EpcText = QStringLiteral("300833B2DDD9014000000001");
// Ends with a line break because tests append further sections straight to it, as in Ini +
// "[KillTag]\n...".
const QString Ini = QStringLiteral("[Options]\nRequestRegioncode=0\n");
const QString Zeros12 = QStringLiteral("00 00 00 00 00 00 00 00 00 00 00 00");

// One tag with a known EPC and a kill password that is not zero. The Gen2 standard does not let a
// tag be killed while its kill password is zero, so the kill tests rest on this value.
DeviceConfig gen2Reader()
{
    DeviceConfig d = gen2SimReader(Gen2Reader, QByteArray::fromHex(EpcText.toLatin1()));
    d.tags[0].killPassword = KillPassword;
    return d;
}

// Adds access to the simulated tag and to the settings file on disk, so a test can check both ends
// of an operation and not just the window.
class Gen2WindowsRig : public SteppedDialogRig
{
public:
    explicit Gen2WindowsRig(const QString &ini = Ini, const DeviceConfig &reader = gen2Reader())
        : SteppedDialogRig(reader, ini, QStringLiteral("gen2windows"))
    {}

    // Looks the tag up by a fixed label and not by its serial number, so the same call still finds
    // it after a test has written a new EPC to it.
    TagState *tag() const { return sim->device(0)->tag(QStringLiteral("epc")); }
    // Reads the file itself, past the program's own settings object. A file that can't be opened
    // gives an empty string, so a check that some text is absent needs a check beside it that
    // expected text is present.
    QString iniText() const
    {
        QFile f(app->iniFile.resolvedPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
};

// Counts visible windows, so a dialog that was closed but not yet deleted does not count. That
// makes it fit to prove that a repeated menu command did not open a second window.
template <class Dialog>
int openCount()
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<Dialog *>(w) && w->isVisible())
            ++n;
    return n;
}

TEST(Gen2WindowsEndToEnd, TagFunctionsOpensOnceAndTheDefaultSendIsTheHeader)
{
    Gen2WindowsRig p;
    QAction *item = p.action("mnuTagFunctions");
    ASSERT_TRUE(item && item->isVisible() && item->isEnabled());
    QPointer<frmWriteEPCgen2> d = p.openDialog<frmWriteEPCgen2>("mnuTagFunctions");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), "EPC class1 gen2 Tag Functions");
    EXPECT_EQ(d->lv->topLevelItemCount(), 4);
    EXPECT_EQ(d->lv->currentItem()->text(0), "SNR");
    EXPECT_EQ(d->fraEdit->title(), "&FIELD : SNR");
    EXPECT_EQ(d->lbOpCodes->currentItem()->text(), "Access");
    // A second command brings the one window to the front.
    item->trigger();
    EXPECT_EQ(openCount<frmWriteEPCgen2>(), 1);

    d->cmdOk->click();
    EXPECT_TRUE(p.waitFor([&] { return !p.received().isEmpty(); }));
    // Opcode 10, length 0c for 12 bytes, then the serial number, still all zeros because nothing
    // was entered.
    EXPECT_EQ(p.received(), QStringList{"136: 10 0c " + Zeros12.toLower()});
    // Not kept open: closed by the send.
    EXPECT_TRUE(!d || !d->isVisible());
}

// The field editor's hint line comes with its focus and goes with it; the
// window keeps its height and "Send Command" stays under the pointer.
TEST(Gen2WindowsEndToEnd, TheFieldEditorsHintLeavesTheLayoutStill)
{
    Gen2WindowsRig p;
    QPointer<frmWriteEPCgen2> d = p.openDialog<frmWriteEPCgen2>("mnuTagFunctions");
    ASSERT_TRUE(d);
    d->activateWindow();
    // Keyboard focus takes effect only in the active window. Without this wait the hasFocus and
    // hint checks below would depend on the window system's timing.
    ASSERT_TRUE(p.waitFor([&] { return d->isActiveWindow(); }));
    // Laid out as the pending layout requests leave it.
    const auto layout = [&] {
        // Changing the hint's visibility posts a layout request instead of moving widgets at once.
        // Delivering the posted requests here keeps the measurement from reading the old geometry.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Packs the button's position within the window and the window's size into one rectangle,
        // so a single comparison catches a shift of either.
        return QRect(d->cmdOk->mapTo(d, QPoint(0, 0)), d->size());
    };
    // The reference is taken with the focus outside the editor and the hint hidden; the loop is
    // measured against that state.
    d->lbOpCodes->setFocus();
    ASSERT_FALSE(d->lblEditHint->isVisible());
    const QRect still = layout();
    // Focus enters the editor, leaves it and enters again, so the layout is checked both when the
    // hint appears and when it goes. The casts give the list one common element type.
    for (QWidget *focus : {static_cast<QWidget *>(d->txtEdit), static_cast<QWidget *>(d->lbOpCodes),
                           static_cast<QWidget *>(d->txtEdit)}) {
        SCOPED_TRACE(focus->objectName().toStdString());
        focus->setFocus();
        ASSERT_TRUE(focus->hasFocus());
        EXPECT_EQ(d->lblEditHint->isVisible(), focus == d->txtEdit);
        EXPECT_EQ(layout(), still);
    }
}

TEST(Gen2WindowsEndToEnd, AnAssembledSequenceReadsTheEpcAndTemplatesComeBack)
{
    Gen2WindowsRig p;
    // The serial number is in the program's shared list before the window opens, and the combo box
    // is expected to start on it.
    p.app->serialNumberLists.lbSerialNumbers.prepend(EpcText);
    QPointer<frmWriteEPCgen2> d = p.openDialog<frmWriteEPCgen2>("mnuTagFunctions");
    ASSERT_TRUE(d);
    d->chkOnTop->setChecked(true);
    // The serial number from the list into the SNR row.
    EXPECT_TRUE(d->cbSerialNumber->isEnabled());
    EXPECT_EQ(d->cbSerialNumber->currentText(), EpcText);
    d->cmdSerialNumberToText->click();
    EXPECT_EQ(d->lv->topLevelItem(3)->text(1), EpcText);
    // Byte Read from the list, its fields typed into the editor.
    d->lbOpCodes->setCurrentRow(8);
    // Row 8 is a position in the opcode list. If the list is reordered, the test stops here
    // instead of building a different sequence.
    ASSERT_EQ(d->lbOpCodes->currentItem()->text(), "Byte Read");
    d->cmdOpCode->click();
    // The four header rows plus four for Byte Read. Rows 4 to 7 supply the bytes 10, 04 00, 01 and
    // 0c of the request checked further down.
    ASSERT_EQ(d->lv->topLevelItemCount(), 8);
    d->selectRow(5);
    // Selecting first makes the typed digits replace the field's content instead of being added to
    // it.
    d->txtEdit->selectAll();
    // The address goes low byte first, so 0400 is byte 4. In a Gen2 EPC bank the first four bytes
    // hold the CRC and the protocol control word, and the EPC starts right after them.
    QTest::keyClicks(d->txtEdit, "0400");
    EXPECT_EQ(d->lv->topLevelItem(5)->text(1), "0400");
    // Down in the editor moves on to the next row of the sequence. The title checked next proves
    // that the typing now goes to the bank field.
    QTest::keyClick(d->txtEdit, Qt::Key_Down);
    EXPECT_EQ(d->fraEdit->title(), "&FIELD : Bank (0-PWD 1-EPC 2-TID 3-USER)");
    d->txtEdit->selectAll();
    QTest::keyClicks(d->txtEdit, "01");
    QTest::keyClick(d->txtEdit, Qt::Key_Down);
    d->txtEdit->selectAll();
    QTest::keyClicks(d->txtEdit, "0c");
    // Typed in lower case and shown in upper case: the editor normalises hex digits. 0C is 12
    // bytes, the length of the EPC.
    EXPECT_EQ(d->txtEdit->text(), "0C");

    // Supplies the template's name in place of a prompt, which would otherwise wait for an
    // operator.
    d->askTemplateName = [] { return std::optional<QString>("read epc"); };
    d->saveAsTemplate();
    ASSERT_EQ(d->mnuFileLoadValuesFromIni->actions().size(), 1);
    EXPECT_TRUE(d->mnuFileLoadValuesFromIni->isEnabled());

    d->cmdOk->click();
    EXPECT_TRUE(p.waitFor([&] { return !p.received().isEmpty(); }));
    // The header now carries the listed EPC in place of the zeros, followed by the read block: 10,
    // address 04 00, bank 01, count 0c.
    EXPECT_EQ(p.received(), QStringList{"136: 10 0c 30 08 33 b2 dd d9 01 40 00 00 00 01 "
                                        "10 04 00 01 0c"});
    // Kept open; the EPC bank's bytes reach the data window.
    EXPECT_TRUE(d && d->isVisible());
    EXPECT_TRUE(p.waitFor([&] {
        // The row count is tested first because the last line's index would be -1 while the data
        // window is still empty.
        return p.app->views.data.rowCount() > 0 &&
               p.app->views.data.lineText(p.app->views.data.rowCount() - 1).startsWith(EpcText);
    }));

    // A new sequence, then the template again.
    d->startNewSequence();
    // Back to the bare header, so the eight rows counted after loading must come from the
    // template.
    EXPECT_EQ(d->lv->topLevelItemCount(), 4);
    d->mnuFileLoadValuesFromIni->actions().first()->trigger();
    ASSERT_EQ(d->lv->topLevelItemCount(), 8);
    EXPECT_EQ(d->lv->topLevelItem(7)->text(1), "0C");
    EXPECT_TRUE(d->lv->topLevelItem(4)->font(0).bold());
    // Delete erases the selected row; Shift+Delete the block, which for
    // rows of a template is every row.
    d->selectRow(6);
    QTest::keyClick(d->lv, Qt::Key_Delete);
    EXPECT_EQ(d->lv->topLevelItemCount(), 7);
    QTest::keyClick(d->lv, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(d->lv->topLevelItemCount(), 0);
    // With no rows left there is nothing to send, and the send button has to follow that.
    EXPECT_FALSE(d->cmdOk->isEnabled());
    d->reject();
}

TEST(Gen2WindowsEndToEnd, AnInvalidUserDefinitionShowsItsBox)
{
    // The value has no comma, which makes it an invalid opcode definition. It is still listed, and
    // the error comes when it is inserted.
    Gen2WindowsRig p(Ini + "[TagFunctionsOpCodes]\nbroken=no comma\n");
    QPointer<frmWriteEPCgen2> d = p.openDialog<frmWriteEPCgen2>("mnuTagFunctions");
    ASSERT_TRUE(d);
    // Eighteen built-in entries in rows 0 to 17, the separator in row 18 and the user's one
    // definition in row 19.
    ASSERT_EQ(d->lbOpCodes->count(), 20);
    EXPECT_EQ(d->lbOpCodes->item(18)->text(), "----- user defined --------------");
    d->lbOpCodes->setCurrentRow(19);
    d->cmdOpCode->click();
    EXPECT_EQ(p.boxes.last(), "Invalid string definition : \n\nno comma");
    // The refused definition must leave the sequence as it was, with just the header rows.
    EXPECT_EQ(d->lv->topLevelItemCount(), 4);
    d->reject();
}

// Answers the confirmation window when it shows.
void answerConfirmation(QObject *context, bool yes)
{
    // Has to be called before the click that opens the box. The click blocks in the box's own
    // event loop, and the zero timer fires inside that loop, where the box is the active modal
    // widget. Each call answers one confirmation.
    QTimer::singleShot(0, context, [yes] {
        auto *box = qobject_cast<frmKillConfirmation *>(QApplication::activeModalWidget());
        // A fatal assertion leaves the lambda, so a missing box is reported as a failure instead
        // of being used as a null pointer.
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), "Tavro : confirm KILL function");
        if (yes)
            box->cmdOk->click();
        else
            box->Command1->click();
    });
}

TEST(Gen2WindowsEndToEnd, KillAfterConfirmationKillsTheTagAndKeepsThePasswordSecret)
{
    Gen2WindowsRig p(Ini + "[KillTag]\nShowSuccess=1\n");
    QByteArray trace;
    p.app->debugOutput =
        modDebugOutput(QStringLiteral("Tavro"), [&trace](const QByteArray &t) { trace += t; });
    p.app->debugOutput.debugOutputEnabled = true;
    p.app->serialNumberLists.lbSerialNumbers.prepend(EpcText);
    QPointer<frmKillTag> d = p.openDialog<frmKillTag>("mnuKillTag");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), "KILL Tag (EPC class1 gen2)");
    EXPECT_EQ(d->lblInfo->text(), "WARNING ! \nThis function makes the transponder unusable.");
    EXPECT_EQ(d->cbSerialNumber->currentText(), EpcText);
    // No built-in password: the entry starts empty.
    EXPECT_EQ(d->ucByteEingabeKillPassword->TextHex(0)->text(), "");
    EXPECT_TRUE(d->chkConfirm->isChecked());
    p.action("mnuKillTag")->trigger();
    EXPECT_EQ(openCount<frmKillTag>(), 1);

    // NO: nothing sent, the window stays with its serial number.
    d->ucByteEingabeKillPassword->LetBytes(QByteArray::fromHex("CAFEBABE"));
    answerConfirmation(&p.context, false);
    d->cmdOk->click();
    // Needs no wait: the click returns only after the confirmation was answered, and NO ends the
    // operation there.
    EXPECT_TRUE(p.received().isEmpty());
    ASSERT_TRUE(d && d->isVisible());
    EXPECT_EQ(d->cbSerialNumber->currentText(), EpcText);

    // YES!: the window closes first, the request goes out, the tag dies.
    answerConfirmation(&p.context, true);
    d->cmdOk->click();
    // Opcode 10 with the 12-byte serial number, then 06 with length 04 and the four password
    // bytes, which match the password set on the simulated tag.
    EXPECT_EQ(p.received(),
              QStringList{"136: 10 0c 30 08 33 b2 dd d9 01 40 00 00 00 01 06 04 ca fe ba be"});
    EXPECT_TRUE(!d || !d->isVisible());
    EXPECT_TRUE(p.tag()->killed);
    EXPECT_EQ(p.boxes.last(), "KILL was succesful");

    // The killed tag answers no more.
    p.mark();
    // Emptied so that value(0) below is the first message of the second attempt and not one left
    // from the first.
    p.boxes.clear();
    QPointer<frmKillTag> again = p.openDialog<frmKillTag>("mnuKillTag");
    ASSERT_TRUE(again);
    // The password typed is offered again for the run.
    EXPECT_EQ(again->ucByteEingabeKillPassword->GetBytes(), QByteArray::fromHex("CAFEBABE"));
    // Without the confirmation no modal box holds up the click. The choice is also saved, which
    // the Confirm check at the end relies on.
    again->chkConfirm->setChecked(false);
    again->cmdOk->click();
    // The request still goes out once. The failure comes from the dead tag and not from the window
    // refusing to send.
    EXPECT_EQ(p.received().size(), 1);
    EXPECT_EQ(p.boxes.value(0), "KILL failed !");

    // Never in the settings file, never in the trace.
    const QString ini = p.iniText();
    // Shows that the file was read and the section written; otherwise the two absence checks after
    // it would also pass on an empty text.
    EXPECT_TRUE(ini.contains("[KillTag]")) << ini.toStdString();
    EXPECT_FALSE(ini.contains("CAFEBABE", Qt::CaseInsensitive)) << ini.toStdString();
    EXPECT_FALSE(ini.contains("PassWord", Qt::CaseInsensitive)) << ini.toStdString();
    // The default passed is 1, so a result of 0 can only come from a stored entry.
    EXPECT_EQ(p.app->iniFile.GetNumber("KillTag", "Confirm", 1), 0);
    EXPECT_FALSE(trace.toUpper().contains("CAFEBABE"));
    // The trace may print bytes separated by blanks, so both spellings of the password are
    // searched for.
    EXPECT_FALSE(trace.toUpper().contains("CA FE BA BE"));
}

TEST(Gen2WindowsEndToEnd, KillOfAShortSerialWithASilentReaderFailsAfterItsWindow)
{
    Gen2WindowsRig p(Ini + "[KillTag]\nConfirm=0\nShowSuccess=-1\nPassWord=1234\n");
    int heard = 0;
    // An empty optional means no reply at all, unlike an error reply. The counter shows how often
    // the command arrived.
    p.sim->device(0)->setHandler(136, [&](SimDevice &, const SimCommand &) {
        ++heard;
        return std::optional<SimReply>();
    });
    QPointer<frmKillTag> d = p.openDialog<frmKillTag>("mnuKillTag");
    ASSERT_TRUE(d);
    // The stored password, padded in front.
    EXPECT_EQ(d->ucByteEingabeKillPassword->GetBytes(), QByteArray::fromHex("00001234"));
    // The serial number list is empty in this test, and without a serial number the kill can't be
    // started.
    EXPECT_FALSE(d->cmdOk->isEnabled());
    d->chkOnTop->setChecked(true);
    d->cbSerialNumber->setEditText("E200");
    ASSERT_TRUE(d->cmdOk->isEnabled());
    const qint64 before = p.clock.peek();
    d->cmdOk->click();
    const qint64 waited = p.clock.peek() - before;
    EXPECT_EQ(heard, 1);
    // Both short values are filled with zeros in front: E200 becomes ten zero bytes and e2 00, and
    // 1234 becomes 00 00 12 34. The personalisation page fills a short serial number behind
    // instead.
    EXPECT_EQ(p.received(), QStringList{"136: 10 0c 00 00 00 00 00 00 00 00 00 00 e2 00 "
                                        "06 04 00 00 12 34"});
    EXPECT_EQ(p.boxes.value(0), "KILL failed !");
    // No resend, and no longer than its window.
    EXPECT_GE(waited, 250);
    // Measured on the rig's clock. The lower bound proves that the window really waited for a
    // reply, the upper one that it did not go on to a second attempt.
    EXPECT_LT(waited, 1000);
    // Kept open.
    EXPECT_TRUE(d && d->isVisible());
    // The stored password stays as it was.
    EXPECT_EQ(p.app->iniFile.GetString("KillTag", "PassWord", ""), "1234");
    d->reject();
}

// Typing the start of a listed serial number kills what was typed, never
// the listed tag it begins.
TEST(Gen2WindowsEndToEnd, KillOfATypedPrefixOfAListedSerialSendsThePrefix)
{
    Gen2WindowsRig p(Ini + "[KillTag]\nConfirm=0\nShowSuccess=-1\nPassWord=1234\n");
    p.sim->device(0)->setHandler(
        136, [](SimDevice &, const SimCommand &) { return std::optional<SimReply>(); });
    // Begins with the same four digits that are typed below, which is what would let the combo box
    // complete the entry to this number.
    p.app->serialNumberLists.lbSerialNumbers.prepend(QStringLiteral("E2003412DDD9014000000001"));
    QPointer<frmKillTag> d = p.openDialog<frmKillTag>("mnuKillTag");
    ASSERT_TRUE(d);
    d->chkOnTop->setChecked(true);
    // Enters the text as typing and not with setEditText, because a combo box completes what the
    // user types and not what a program sets. Completion is the very thing under test.
    ASSERT_TRUE(testsupport::typeIntoCombo(d->cbSerialNumber, "E200"));
    EXPECT_EQ(d->cbSerialNumber->currentText(), "E200");
    d->cmdOk->click();
    // The same bytes as for an unlisted E200; a completed entry would have put e2 00 34 12 and the
    // rest of the listed number here.
    EXPECT_EQ(p.received(), QStringList{"136: 10 0c 00 00 00 00 00 00 00 00 00 00 e2 00 "
                                        "06 04 00 00 12 34"});
    if (d)
        d->reject();
}

TEST(Gen2WindowsEndToEnd, KillOptionsWidenTheWindow)
{
    Gen2WindowsRig p;
    QPointer<frmKillTag> d = p.openDialog<frmKillTag>("mnuKillTag");
    ASSERT_TRUE(d);
    const int narrow = d->width();
    EXPECT_FALSE(d->fraOptions->isVisible());
    d->chkOptions->click();
    // Runs the pending layout now, so that the width read next is the new one.
    d->layout()->activate();
    EXPECT_TRUE(d->fraOptions->isVisible());
    EXPECT_GT(d->width(), narrow);
    d->chkOptions->click();
    d->layout()->activate();
    EXPECT_EQ(d->width(), narrow);
    d->reject();
}

// ---- Personalisation ----------------------------------------------------------

const QString TargetSerial = QStringLiteral("E2001234");
// The tag's uid is the short target serial number followed by eight zero bytes, which is what the
// write page makes of E2001234 when it fills it up to 12 bytes.
DeviceConfig personalisationReader()
{
    DeviceConfig d = gen2Reader();
    d.tags[0].uid = QByteArray::fromHex("E20012340000000000000000");
    return d;
}

void typeBytes(ucByteEingabe *input, const QByteArray &bytes)
{
    input->LetBytes(bytes);
}

// Fills the job dialog and continues to the write page.
frmWriteGen2Personalisation *continueJob(Gen2WindowsRig &p, frmGen2Personalisieren *d)
{
    // Not a fatal assertion, because those can be used only in functions returning void. Callers
    // have to check the returned pointer, which stays null if the page does not appear in time.
    EXPECT_TRUE(d->ButtonOk->isEnabled());
    d->ButtonOk->click();
    frmWriteGen2Personalisation *page = nullptr;
    p.waitFor([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<frmWriteGen2Personalisation *>(w); f && f->isVisible())
                page = f;
        return page != nullptr;
    });
    return page;
}

// Every byte input of the job dialog shows its whole grid: the user memory's
// two rows, not one.
TEST(Gen2PersonalisationEndToEnd, EveryByteInputShowsAllItsRows)
{
    Gen2WindowsRig p(Ini, personalisationReader());
    QPointer<frmGen2Personalisieren> d =
        p.openDialog<frmGen2Personalisieren>("mnuGen2Personalisieren");
    ASSERT_TRUE(d);
    // Switches on the user memory row so that its input is laid out in its working state.
    d->CheckBoxWrite[frmGen2Personalisieren::WriteUser]->click();
    d->layout()->activate();
    const auto inputs = d->findChildren<ucByteEingabe *>();
    // Without this the loop would pass with nothing checked if no input were found.
    ASSERT_FALSE(inputs.isEmpty());
    for (const ucByteEingabe *input : inputs) {
        EXPECT_GE(input->height(), input->sizeHint().height()) << input->Count();
        EXPECT_GE(input->width(), input->sizeHint().width()) << input->Count();
    }
    EXPECT_GT(d->ucByteEingabeUser->sizeHint().height(), d->ucByteEingabeEPC->sizeHint().height());
    d->reject();
}

TEST(Gen2PersonalisationEndToEnd, AFreshJobAndItsLockDialog)
{
    Gen2WindowsRig p(Ini, personalisationReader());
    QPointer<frmGen2Personalisieren> d =
        p.openDialog<frmGen2Personalisieren>("mnuGen2Personalisieren");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), "EPC class1 gen2 Transponder Personalization");
    for (int i = 0; i < frmGen2Personalisieren::WriteRows; ++i) {
        EXPECT_FALSE(d->CheckBoxWrite[i]->isChecked());
        EXPECT_FALSE(d->fraEPC[i]->isEnabled());
    }
    for (int i = 0; i < frmGen2Personalisieren::LockRows; ++i) {
        EXPECT_FALSE(d->ButtonLockOption[i]->isEnabled());
        EXPECT_EQ(d->ButtonLockOption[i]->text(), "unlocked...");
        EXPECT_TRUE(d->imgLock[i]->isHidden());
    }
    EXPECT_EQ(d->ComboBoxIncDecEpc->currentText(), "do not change this number");
    EXPECT_EQ(d->ComboBoxNumberOfBlocks->currentText(), "1");
    // With nothing to write and nothing to lock there is no job to continue with.
    EXPECT_FALSE(d->ButtonOk->isEnabled());
    // The TID lock alone enables Continue.
    d->CheckBoxLockStatus[frmGen2Personalisieren::LockTid]->click();
    EXPECT_TRUE(d->ButtonOk->isEnabled());
    d->CheckBoxLockStatus[frmGen2Personalisieren::LockTid]->click();
    EXPECT_FALSE(d->ButtonOk->isEnabled());
    // A second command brings the one dialog to the front.
    p.action("mnuGen2Personalisieren")->trigger();
    EXPECT_EQ(openCount<frmGen2Personalisieren>(), 1);

    // The lock dialog: the password areas' wording; a double click is OK,
    // Cancel keeps the option.
    d->CheckBoxLockStatus[frmGen2Personalisieren::LockAccess]->click();
    // Queued before the button click for the same reason as in answerConfirmation: the lock dialog
    // blocks inside that click.
    QTimer::singleShot(0, &p.context, [] {
        auto *box = qobject_cast<frmLockStatusDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), "choose lock status for access password");
        EXPECT_TRUE(box->OptionButtonLock[2]->text().startsWith(
            "only readable and writeable from secured state"));
        QTest::mouseDClick(box->OptionButtonLock[1], Qt::LeftButton);
    });
    d->ButtonLockOption[frmGen2Personalisieren::LockAccess]->click();
    EXPECT_EQ(d->ButtonLockOption[frmGen2Personalisieren::LockAccess]->text(),
              "permanently unlocked...");
    EXPECT_EQ(d->workingCopy().accessLockOption, 1);
    QTimer::singleShot(0, &p.context, [] {
        auto *box = qobject_cast<frmLockStatusDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // Picks another option before cancelling, so the unchanged 1 afterwards proves that the
        // choice was discarded and not merely repeated.
        box->OptionButtonLock[3]->click();
        box->CancelButton->click();
    });
    d->ButtonLockOption[frmGen2Personalisieren::LockAccess]->click();
    EXPECT_EQ(d->workingCopy().accessLockOption, 1);

    // Block count 3: six bytes; Cancel leaves the job as it was.
    d->ComboBoxNumberOfBlocks->setCurrentIndex(2);
    // Index 2 stands for three blocks of two bytes each, hence 6.
    EXPECT_EQ(d->ucByteEingabeUser->CountEnabled(), 6);
    d->ButtonCancel->click();
    // The dialog edits a working copy. The access lock was switched on in it, but the program's
    // own job must not show that after Cancel.
    EXPECT_FALSE(p.app->settings.tagOps.gen2Job.accessLockChange);
}

TEST(Gen2PersonalisationEndToEnd, WritesStepsAndLocksTagAfterTag)
{
    Gen2WindowsRig p(Ini, personalisationReader());
    ReaderMessages messages;
    p.app->serialNumberLists.lbSerialNumbers.prepend(TargetSerial);
    QPointer<frmGen2Personalisieren> d =
        p.openDialog<frmGen2Personalisieren>("mnuGen2Personalisieren");
    ASSERT_TRUE(d);
    d->CheckBoxWrite[frmGen2Personalisieren::WriteEpc]->click();
    typeBytes(d->ucByteEingabeEPC, QByteArray::fromHex("112233445566778899AABBCC"));
    QPointer<frmWriteGen2Personalisation> page = continueJob(p, d);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->textDaten->toPlainText().contains("11 22 33 44 55 66 77 88 99 AA BB CC"));
    EXPECT_EQ(page->cbSerialNumber->currentText(), TargetSerial);
    ASSERT_TRUE(page->cmdOk->isEnabled());
    p.mark();
    page->cmdOk->click();
    // The short serial number is filled with zeros behind, e2 00 12 34 and eight zero bytes, and
    // so matches the tag's uid.
    EXPECT_EQ(p.received(), QStringList{"136: 10 0c e2 00 12 34 00 00 00 00 00 00 00 00 "
                                        "02 42 06 02 11 22 33 44 55 66 77 88 99 aa bb cc"});
    EXPECT_EQ(p.tag()->uid, QByteArray::fromHex("112233445566778899AABBCC"))
        << messages.shown.join('\n').toStdString();

    // Back: an EPC ending 00 FF with +1 numbering, the EPC bank password
    // protected.
    page->ButtonBack->click();
    QPointer<frmGen2Personalisieren> job;
    // Back brings the job dialog up as a top-level window that has to be looked for, since the
    // earlier pointer may no longer refer to a live dialog.
    p.waitFor([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<frmGen2Personalisieren *>(w); f && f->isVisible())
                job = f;
        return job != nullptr;
    });
    ASSERT_TRUE(job);
    EXPECT_EQ(job->ucByteEingabeEPC->GetBytes(), QByteArray::fromHex("112233445566778899AABBCC"));
    typeBytes(job->ucByteEingabeEPC, QByteArray::fromHex("3008000000000000000000FF"));
    job->ComboBoxIncDecEpc->setCurrentIndex(1);
    // Qt sends activated only when a user picks an entry, not on setCurrentIndex, so the signal is
    // emitted by hand to stand for the operator's choice.
    emit job->ComboBoxIncDecEpc->activated(1);
    job->CheckBoxLockStatus[frmGen2Personalisieren::LockEpc]->click();
    // Answers the lock question with option 2 for whichever row asks, without opening the dialog.
    job->chooseLockOption = [](int, qint16) { return std::optional<qint16>(2); };
    job->ButtonLockOption[frmGen2Personalisieren::LockEpc]->click();
    page = continueJob(p, job);
    ASSERT_TRUE(page);
    // The first write changed the tag's EPC, so the second one has to address it by the new
    // number.
    page->cbSerialNumber->setEditText("112233445566778899AABBCC");
    p.mark();
    page->cmdOk->click();
    EXPECT_EQ(p.received(), QStringList{"136: 10 0c 11 22 33 44 55 66 77 88 99 aa bb cc "
                                        "02 42 06 02 30 08 00 00 00 00 00 "
                                        "00 00 00 00 ff 05 03 0c 02 00"});
    // The tag gets the number as entered. Stepping comes after the write and prepares the next
    // tag: 00 FF becomes 01 00, with the carry going into the byte before.
    EXPECT_EQ(p.tag()->uid, QByteArray::fromHex("3008000000000000000000FF"));
    // The EPC bank is now password protected (action bits 2).
    EXPECT_EQ((p.tag()->gen2LockBits >> 4) & 0x3, 2);
    // Stepped by one, and the summary shows it.
    EXPECT_EQ(p.app->settings.tagOps.gen2Job.epcData,
              QByteArray::fromHex("300800000000000000000100"));
    EXPECT_TRUE(page->textDaten->toPlainText().contains("30 08 00 00 00 00 00 00 00 00 01 00"))
        << page->textDaten->toPlainText().toStdString();
    page->done(QDialog::Rejected);
}

TEST(Gen2PersonalisationEndToEnd, AllFfIsNotSteppedAndASilentReaderKeepsTheEpc)
{
    Gen2WindowsRig p(Ini, personalisationReader());
    // Set before the dialog opens, so it starts with the EPC write and the numbering already
    // chosen.
    p.app->settings.tagOps.gen2Job.epcWrite = true;
    p.app->settings.tagOps.gen2Job.epcNumbering = 1;
    QPointer<frmGen2Personalisieren> d =
        p.openDialog<frmGen2Personalisieren>("mnuGen2Personalisieren");
    ASSERT_TRUE(d);
    typeBytes(d->ucByteEingabeEPC, QByteArray(12, '\xFF'));
    QPointer<frmWriteGen2Personalisation> page = continueJob(p, d);
    ASSERT_TRUE(page);
    page->cbSerialNumber->setEditText(TargetSerial);
    page->cmdOk->click();
    // The write itself succeeds; it is the step afterwards that has nowhere to go. A wrap would
    // have turned the stored number into zeros.
    EXPECT_EQ(p.tag()->uid, QByteArray(12, '\xFF'));
    // Refused with a message, nothing shifted.
    EXPECT_EQ(p.app->settings.tagOps.gen2Job.epcData, QByteArray(12, '\xFF'));
    EXPECT_TRUE(p.boxes.join('\n').contains("cannot be increased any further"))
        << p.boxes.join('\n').toStdString();

    // A silent reader: the time-out report, the EPC stays.
    p.sim->device(0)->setHandler(
        136, [](SimDevice &, const SimCommand &) { return std::optional<SimReply>(); });
    // A number that could be stepped, so if it stays unchanged the failed write is the reason and
    // not the upper limit.
    p.app->settings.tagOps.gen2Job.epcData = QByteArray::fromHex("3008000000000000000000FF");
    ReaderMessages messages;
    // The tag has carried this EPC since the first write of this test.
    page->cbSerialNumber->setEditText("FFFFFFFFFFFFFFFFFFFFFFFF");
    page->cmdOk->click();
    EXPECT_TRUE(messages.shown.join('\n').contains("communication timeout"))
        << messages.shown.join('\n').toStdString();
    EXPECT_EQ(p.app->settings.tagOps.gen2Job.epcData,
              QByteArray::fromHex("3008000000000000000000FF"));
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->cmdOk->isEnabled() && page->ButtonBack->isEnabled());
    // Esc is Back.
    QTest::keyClick(page, Qt::Key_Escape);
    EXPECT_TRUE(page.isNull() || !page->isVisible());
    // The job dialog returns after Back and is a new window to the test, so it is searched for and
    // closed in the loop below.
    EXPECT_TRUE(p.waitFor([&] { return openCount<frmGen2Personalisieren>() == 1; }));
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<frmGen2Personalisieren *>(w); f && f->isVisible())
            f->reject();
}

TEST(Gen2PersonalisationEndToEnd, TheBusyWindowOffersNoCancelAndTheWriteRunsItsCourse)
{
    Gen2WindowsRig p(Ini, personalisationReader());
    p.app->settings.tagOps.gen2Job.epcWrite = true;
    QPointer<frmGen2Personalisieren> d =
        p.openDialog<frmGen2Personalisieren>("mnuGen2Personalisieren");
    ASSERT_TRUE(d);
    typeBytes(d->ucByteEingabeEPC, QByteArray::fromHex("112233445566778899AABBCC"));
    QPointer<frmWriteGen2Personalisation> page = continueJob(p, d);
    ASSERT_TRUE(page);
    page->cbSerialNumber->setEditText(TargetSerial);
    // A silent reader: the write waits its whole time.
    p.sim->device(0)->setHandler(
        136, [](SimDevice &, const SimCommand &) { return std::optional<SimReply>(); });
    // The busy window shows without Cancel; Esc there does not end the wait.
    QStringList busy;
    // Must exist before the write is started, because the busy window appears while the click is
    // still running.
    WhenAnyShown<frmInfo> info([&](frmInfo *w) {
        // Adds a suffix if the Cancel button is not hidden. The exact comparison below therefore
        // covers the title, the absent button and the busy window having been shown just once.
        busy << w->windowTitle() +
                    (w->cmdCancel()->isHidden() ? QString() : QStringLiteral(" + Cancel"));
        // Pressed at the start of the wait. With sends at 0, 2 and 4 s and the end at 5 s, the
        // reader must hear three requests; fewer would mean that Esc had cut the wait short.
        QTest::keyClick(w, Qt::Key_Escape);
    });
    ReaderMessages messages;
    p.mark();
    page->cmdOk->click();
    EXPECT_EQ(busy.join(QStringLiteral(" | ")).toStdString(), "sending data to reader");
    // Sent, and sent again after each silent 2 s, until its 5 s were over.
    EXPECT_EQ(p.received().size(), 3) << p.received().join('\n').toStdString();
    EXPECT_TRUE(messages.shown.join('\n').contains("communication timeout"))
        << messages.shown.join('\n').toStdString();
    ASSERT_TRUE(page);
    // After the time-out the page must be usable again, so the operator can retry.
    EXPECT_TRUE(page->cmdOk->isEnabled());
    page->done(QDialog::Rejected);
}

} // namespace
