// The transponder dialogs of the main window's Transponder menu (write, lock,
// AFI) and the reader settings window's F3/F4, in the whole program against
// the simulated reader: what the simulator receives is checked byte for byte.

#include "TransponderDialogRig.h"

#include "MainCommands.h"
#include "MainMenuBar.h"
#include "ModMifare.h"
#include "ReaderConfiguration.h"
#include "frmAFI.h"
#include "frmLock.h"
#include "frmMessage.h"
#include "frmRead.h"
#include "frmReaderSettings.h"
#include "frmWrite.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

// Readable failures: texts and lists as text.
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// These overloads stand outside the anonymous namespace because gtest finds PrintTo by
// argument-dependent lookup, in the namespace of the printed type. The entries are joined, so the
// list {"a", "b"} prints as "a | b" within one pair of quotes.
void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '"' << list.join(QStringLiteral(" | ")).toStdString() << '"';
}

namespace {

using namespace kelvosim;

using namespace tagdialogfixtures;

TEST(TransponderDialogs, WriteSendsBlocksPaddedInFrontAndKeepsTheText)
{
    // The rig's constructor returns once the reader's type is known and the mark is set, so
    // received() leaves out the frames recorded before that point.
    DialogRig p(hfReader());
    p.app->serialNumberLists.lbSerialNumbers = {IcodeSerial};
    // This makes the write use 8-byte blocks although the simulated ICODE tag has 4-byte ones: the
    // fourth byte of the frame becomes 08. WriteTemplateFillsTheDialog leaves the flag alone and
    // gets 04.
    p.app->readerConfiguration.model().controls().blockSize8 = true;
    // A QPointer, since the dialog may be deleted when it closes; the wait after the write accepts
    // both a null pointer and a hidden window.
    QPointer<frmWrite> w = p.openDialog<frmWrite>("mnuWrite");
    ASSERT_NE(w, nullptr);
    w->cbTagType->setCurrentIndex(w->cbTagType->findData(1));
    w->cbBlockRead->setCurrentIndex(w->cbBlockRead->findText("4"));
    w->cbNumBlocks->setCurrentIndex(w->cbNumBlocks->findText("2"));
    EXPECT_EQ(w->cbSerialNumber->currentText(), IcodeSerial);
    w->cbData->setEditText("112233");
    ASSERT_TRUE(w->cmdOk->isEnabled());
    w->cmdOk->click();

    ASSERT_TRUE(p.waitFor([&] { return !p.received().isEmpty(); }));
    // The frame carries count 02, tag type 01, start block 04 and block size 08, then the serial
    // number and the data. Two blocks of 8 bytes need 16 bytes and the text gives 3, so 13 zero
    // bytes go in front of 11 22 33.
    EXPECT_EQ(p.received(), QStringList{"132: 02 01 04 08 " + hexList(IcodeSerial) +
                                        " 00 00 00 00 00 00 00 00 00 00 00 00 00 11 22 33"});
    EXPECT_EQ(p.app->lbProgData, QStringList{"112233"});
    EXPECT_EQ(p.app->settings.tagOps.writeSettings.TagType, 1); // the list position of "ICODE"
    // The choice "2" is recorded as 1, so this field is not the count 02 that went into the frame,
    // while BlockNumber below equals the block sent.
    EXPECT_EQ(p.app->settings.tagOps.writeSettings.BlockCount, 1);
    EXPECT_EQ(p.app->settings.tagOps.writeSettings.BlockNumber, 4);
    // The default of -1 cannot be mistaken for the block, so a 4 here must have been stored in the
    // ini file.
    EXPECT_EQ(p.app->iniFile.GetNumber("WriteSettings", "BlockNumber", -1), 4);
    EXPECT_TRUE(p.waitFor([&] { return !w || !w->isVisible(); }));

    // The same text again leaves one entry for it at the top.
    p.app->lbProgData.prepend("AABB");
    w = p.openDialog<frmWrite>("mnuWrite");
    ASSERT_NE(w, nullptr);
    w->cbData->setEditText("112233");
    w->cmdOk->click();
    // Before the click the list was AABB, 112233. The repeated text moves to the front instead of
    // being added a second time.
    EXPECT_EQ(p.app->lbProgData, (QStringList{"112233", "AABB"}));

    // The next write dialog offers the text again and starts from the record.
    auto *again = p.openDialog<frmWrite>("mnuWrite");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->cbData->currentText(), "112233");
    EXPECT_EQ(again->cbData->itemText(0), "112233");
    EXPECT_EQ(again->cbTagType->currentText(), "ICODE");
    again->reject();
}

TEST(TransponderDialogs, ChoosingASerialNumberChoosesTheTagTypeItWasReadWith)
{
    DialogRig p(hfReader());
    // An inventory lists the transponders in the field with their tag types.
    p.window->commands().commands.run(QStringLiteral("mnuInventory"));
    // Two serial numbers are expected because hfReader() puts two tags in the field, one ICODE and
    // one SLI.
    ASSERT_TRUE(p.waitFor([&] { return p.app->serialNumberLists.lbSerialNumbers.size() == 2; }));
    // With this entry the dialog opens on the ICODE serial number and its type, so the later
    // choice of the SLI tag has to change the type list to pass.
    p.app->serialNumberLists.addTransponder(IcodeSerial, 1);
    auto *r = p.openDialog<frmRead>("mnuread");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->cbSerialNumber->currentText(), IcodeSerial);
    EXPECT_EQ(r->cbTagType->currentText(), "ICODE");
    // The inventory lists the full 8-byte serial number with its leading 00. SliSerial is the
    // 7-byte form without it and would not match this entry.
    const int sli = r->cbSerialNumber->findText("00E00401020304AA");
    ASSERT_GE(sli, 0);
    r->cbSerialNumber->setCurrentIndex(sli);
    // setCurrentIndex() does not emit activated(), which Qt reserves for a choice by the user, so
    // the test emits it to stand for the operator's pick.
    emit r->cbSerialNumber->activated(sli);
    EXPECT_EQ(r->cbTagType->currentText(), "SLI");
    r->reject();
}

TEST(TransponderDialogs, AsciiTextLongerThanTheBlocksTurnsRedAndTheBoxSavesTheOption)
{
    DialogRig p(hfReader());
    // Set before the dialog opens, since the check box takes its first state from this option.
    p.app->settings.showAscii = true;
    auto *w = p.openDialog<frmWrite>("mnuWrite");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->chkASCII->isChecked());
    w->cbTagType->setCurrentIndex(w->cbTagType->findData(6)); // "EM", 4-byte blocks
    w->cbNumBlocks->setCurrentIndex(w->cbNumBlocks->findText("2"));
    // The warning is read from the palette's Base role, the background of the entry field, and is
    // expected on the data box and the block count box together.
    const auto red = [](QComboBox *c) { return c->palette().color(QPalette::Base) == Qt::red; };
    // Two blocks of 4 bytes hold 8 characters, so this text just fits and the nine characters
    // below are the first length that does not.
    w->cbData->setEditText("12345678");
    EXPECT_FALSE(red(w->cbData) || red(w->cbNumBlocks));
    w->cbData->setEditText("123456789");
    EXPECT_TRUE(red(w->cbData) && red(w->cbNumBlocks));

    // Unticking the box shows block data as hexadecimal again, saved at once.
    w->chkASCII->click();
    EXPECT_FALSE(p.app->settings.showAscii);
    // The default is 1, so the 0 can only come from a stored entry.
    EXPECT_EQ(p.app->iniFile.GetNumber("Options", "ShowAscii", 1), 0);
    EXPECT_TRUE(p.window->commands().menus().action("mnuOptionsBlockDataHex")->isChecked());
    // The text is unchanged, but read as hexadecimal its nine digits need no more than five bytes,
    // which fit into the eight available.
    EXPECT_FALSE(red(w->cbData));
    w->reject();
}

TEST(TransponderDialogs, WriteTemplateFillsTheDialog)
{
    // The fields after the name are start block, block count, tag type and data, as the checks
    // after the double click show: 4, 2, 1 (ICODE) and the hex text.
    DialogRig p(hfReader(), QStringLiteral("[WriteTemplates]\r\n"
                                           "1=Test,4,2,1,0011223344556677\r\n"
                                           "2=Short,4,2,1\r\n"
                                           "3=Far,4,40,1,AA\r\n"));
    p.app->serialNumberLists.lbSerialNumbers = {IcodeSerial};
    auto *w = p.openDialog<frmWrite>("mnuWrite");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->fraWriteTemplates->isVisibleTo(w));
    // Three lines give two entries: "Short" has no data field and is left out. List positions
    // therefore differ from the ini numbers, and position 1 is "Far".
    ASSERT_EQ(w->lbWriteTemplates->count(), 2);
    EXPECT_EQ(w->lbWriteTemplates->item(0)->text(), "Test");
    QListWidgetItem *item = w->lbWriteTemplates->item(0);
    const QPoint at = w->lbWriteTemplates->visualItemRect(item).center();
    // The item's rectangle is in viewport coordinates, so the mouse events must go to the viewport
    // and not to the list widget itself.
    QTest::mouseClick(w->lbWriteTemplates->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(w->lbWriteTemplates->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(w->cbData->currentText(), "0011223344556677");
    EXPECT_EQ(w->cbBlockRead->currentText(), "4");
    EXPECT_EQ(w->cbNumBlocks->currentText(), "2");
    EXPECT_EQ(w->cbTagType->currentText(), "ICODE");

    // A count the list lacks shows the error box and changes no list.
    w->applyTemplate(1);
    // The template just applied is "Far", whose count of 40 is not in the list. The count box must
    // still show the 2 that "Test" set.
    ASSERT_FALSE(p.boxes.isEmpty());
    EXPECT_TRUE(p.boxes.back().endsWith("lbWriteTemplates_DblClick of Formular frmWrite"));
    EXPECT_EQ(w->cbNumBlocks->currentText(), "2");

    // "Test" is applied again so that the frame checked next comes from a complete template. Its 8
    // bytes fill two 4-byte blocks exactly, so no padding appears.
    w->applyTemplate(0);
    w->cmdOk->click();
    ASSERT_TRUE(p.waitFor([&] { return !p.received().isEmpty(); }));
    EXPECT_EQ(p.received(),
              QStringList{"132: 02 01 04 04 " + hexList(IcodeSerial) + " 00 11 22 33 44 55 66 77"});
}

TEST(TransponderDialogs, MifareWriteSelectsWritesReadsBackAndEnds)
{
    DialogRig p(desktopProgrammer());
    p.app->serialNumberLists.lbSerialNumbers = {MifareSerial};
    auto *w = p.openDialog<frmWrite>("mnuWrite");
    ASSERT_NE(w, nullptr);
    w->cbTagType->setCurrentIndex(w->cbTagType->findData(20));
    EXPECT_TRUE(w->fraMifareKeys->isVisibleTo(w));
    // A Mifare write takes one block at a time, so the count list has a single entry.
    EXPECT_EQ(w->cbNumBlocks->count(), 1);
    EXPECT_EQ(w->cbBlockRead->count(), 47);
    // The list offers 47 of the card's 64 blocks, so a position need not equal a block number; the
    // block is looked up by its text.
    w->cbBlockRead->setCurrentIndex(w->cbBlockRead->findText("5"));
    w->cbData->setEditText("00112233445566778899AABBCCDDEEFF");
    w->cmdOk->click();

    // No wait is needed here: the click returns only after the whole exchange. Only frames of
    // command 16 are kept, and mid(4) cuts off the "16: " in front.
    QStringList mifare;
    for (const QString &line : p.received())
        if (line.startsWith("16: "))
            mifare << line.mid(4);
    // The steps in order: 02 selects the card by its serial number, 05 writes the 16 bytes to
    // block 5, 04 reads block 5 back and 03 ends the exchange.
    EXPECT_EQ(mifare, (QStringList{"02 00 a1 b2 c3 d4",
                                   "05 05 00 00 11 22 33 44 55 66 77 88 99 aa bb cc dd ee ff",
                                   "04 05 00", "03"}));
    // Block 5 starts at byte 5 * 16 = 80 of the card's memory. This checks what the tag stored,
    // not just what was sent.
    EXPECT_EQ(p.sim->device(0)->tags()[0].memory.mid(5 * 16, 16).toHex().toUpper(),
              "00112233445566778899AABBCCDDEEFF");
    EXPECT_TRUE(p.boxes.isEmpty()) << p.boxes.join('\n').toStdString();
}

TEST(TransponderDialogs, LockAnsweredNoSendsNothingAndKeepsTheChoice)
{
    DialogRig p(hfReader());
    p.app->serialNumberLists.lbSerialNumbers = {SliSerial};
    // Preset before the dialog runs, because the confirmation appears inside the click on OK. The
    // answer stays No for the second dialog too.
    p.boxAnswer = MsgBox::No;
    p.runModal<frmLock>("mnuLockBlock", [](frmLock *d) {
        EXPECT_EQ(d->windowTitle(), "LOCK Command");
        d->optLockMode1->setChecked(true);
        // The position in this list is the block number: index 6 gives "block 6" in the question
        // and 06 in the status frame.
        d->cbBlockNumber->setCurrentIndex(6);
        d->cbTagType->setCurrentIndex(d->cbTagType->findData(4));
        d->cbSerialNumber->setCurrentIndex(0);
        // A failed ASSERT leaves only this lambda. runModal() then rejects the dialog if it is
        // still visible, so its loop ends.
        ASSERT_TRUE(d->cmdOk->isEnabled());
        d->cmdOk->click();
    });
    ASSERT_FALSE(p.boxes.isEmpty());
    EXPECT_TRUE(p.boxes.back().endsWith("Do you want to lock block 6 ?"));
    // Nothing went out; the status request below is the first frame the
    // reader gets, so nothing was on its way either.
    EXPECT_TRUE(p.received().isEmpty()) << p.received().join('\n').toStdString();
    // The choice is recorded although the question was answered No, and the next dialog starts
    // from it.
    EXPECT_EQ(p.app->settings.tagOps.securitySettings.BlockNumber, 6);
    EXPECT_EQ(p.app->settings.tagOps.securitySettings.TagType, 4);

    // Asking for the status needs no confirmation.
    p.runModal<frmLock>("mnuLockBlock", [](frmLock *d) {
        EXPECT_EQ(d->cbBlockNumber->currentIndex(), 6);
        EXPECT_EQ(d->cbTagType->currentData().toInt(), 4);
        EXPECT_EQ(d->cbSerialNumber->currentText(), SliSerial);
        // The lock mode is left as the dialog opens it, which asks for the status. Box answers are
        // still No, so a question here would stop the frame awaited below.
        d->cmdOk->click();
    });
    ASSERT_TRUE(p.waitFor([&] { return !p.received().isEmpty(); }));
    // Tag type 04 and block 06 come before the serial number, whose 7 bytes get a 00 in front to
    // fill eight.
    EXPECT_EQ(p.received(), QStringList{"134: 02 04 06 00 e0 04 01 02 03 04 aa"});
}

TEST(TransponderDialogs, AfiOfTypeFourSendsCodeSerialAndAfi)
{
    DialogRig p(hfReader());
    p.app->serialNumberLists.lbSerialNumbers = {SliSerial};
    p.runModal<frmAFI>("mnuWriteAFI", [](frmAFI *d) {
        // One entry for each byte value, written with three digits, so the position is the AFI
        // itself.
        EXPECT_EQ(d->cbAFI->count(), 256);
        EXPECT_EQ(d->cbAFI->itemText(7), "007");
        d->cbTagType->setCurrentIndex(d->cbTagType->findData(4));
        d->cbSerialNumber->setCurrentIndex(0);
        d->cbAFI->setCurrentIndex(7);
        d->cmdOk->click();
    });
    ASSERT_TRUE(p.waitFor([&] { return !p.received().isEmpty(); }));
    // Tag type 04, the serial number filled up to eight bytes with a leading 00, and the AFI 07 as
    // the last byte.
    EXPECT_EQ(p.received(), QStringList{"135: 04 00 e0 04 01 02 03 04 aa 07"});
    EXPECT_EQ(p.app->settings.tagOps.afiSettings.TagType, 4);
}

TEST(TransponderDialogs, AfiOfTypeOneWritesBlockFourWithTheAfiAndReadsItBack)
{
    DialogRig p(hfReader());
    p.app->serialNumberLists.lbSerialNumbers = {IcodeSerial};
    p.runModal<frmAFI>("mnuWriteAFI", [](frmAFI *d) {
        d->cbTagType->setCurrentIndex(d->cbTagType->findData(1));
        d->cbSerialNumber->setCurrentIndex(0);
        d->cbAFI->setCurrentIndex(7);
        d->cmdOk->click();
    });
    // The sequence takes three frames, so waiting for the first one alone could compare an
    // unfinished list.
    ASSERT_TRUE(p.waitFor([&] { return p.received().size() >= 3; }));
    const QString serial = hexList(IcodeSerial);
    // Block 4 is read, written and read again. The fixture holds A1 B2 C3 D4 there; only the first
    // byte is replaced by the AFI, and the other three must come from the first read.
    EXPECT_EQ(p.received(),
              (QStringList{"131: 01 01 04 " + serial, "132: 01 01 04 04 " + serial + " 07 b2 c3 d4",
                           "131: 01 01 04 " + serial}));
    // The block holds the new AFI and stays writable.
    const TagState &tag = p.sim->device(0)->tags()[0];
    EXPECT_EQ(tag.memory.mid(16, 4).toHex(), "07b2c3d4");
    EXPECT_FALSE(tag.locked[4]);
}

// A reader that stays silent: each wait ends with the time-out text (the
// Mifare steps show "communication timeout"; the AFI sequence of tag type 1
// reports nothing and stops after its read), and the dialogs stay usable.
TEST(TransponderDialogs, SilentReaderEndsEachWaitAndTheDialogStaysUsable)
{
    // The stepping clock lets the reply windows run out without real waiting, and only after the
    // reader has heard each frame written.
    SteppedDialogRig p(desktopProgrammer());
    // An empty optional means that the simulator sends no reply. Only the Mifare command is
    // silenced, so the start-up exchange is already done and other commands are still answered.
    p.sim->device(0)->setHandler(ModMifare::Command, [](SimDevice &, const SimCommand &) {
        return std::optional<SimReply>();
    });
    p.app->serialNumberLists.lbSerialNumbers = {MifareSerial};
    // The reader-error window is modal: note its text and close it.
    ReaderMessages messages;
    QStringList &shown = messages.shown;

    auto *r = p.openDialog<frmRead>("mnuread");
    ASSERT_NE(r, nullptr);
    r->cbTagType->setCurrentIndex(r->cbTagType->findData(20));
    r->chkOnTop->setChecked(true);
    // r and readOk are plain pointers used after the click, so the checks below rely on the dialog
    // surviving the time-out.
    QPushButton *readOk = r->cmdOk;
    readOk->click();
    EXPECT_TRUE(shown.join('\n').contains("communication timeout"))
        << shown.join('\n').toStdString();
    EXPECT_TRUE(r->isVisible() && r->isEnabled() && readOk->isEnabled());
    r->reject();

    // Emptied so that the write has to produce its own time-out text and cannot pass on the one
    // from the read.
    shown.clear();
    auto *w = p.openDialog<frmWrite>("mnuWrite");
    ASSERT_NE(w, nullptr);
    w->cbTagType->setCurrentIndex(w->cbTagType->findData(20));
    w->chkOnTop->setChecked(true);
    w->cbData->setEditText("01");
    w->cmdOk->click();
    EXPECT_TRUE(shown.join('\n').contains("communication timeout"))
        << shown.join('\n').toStdString();
    EXPECT_TRUE(w->isVisible() && w->isEnabled() && w->cmdOk->isEnabled());
    w->reject();
}

TEST(TransponderDialogs, SilentReaderEndsTheAfiSequenceAfterItsRead)
{
    SteppedDialogRig p(hfReader());
    // Only command 131, the read, goes unanswered. The write, 132, would still be recorded and
    // answered if the sequence went on.
    p.sim->device(0)->setHandler(
        131, [](SimDevice &, const SimCommand &) { return std::optional<SimReply>(); });
    p.app->serialNumberLists.lbSerialNumbers = {IcodeSerial};
    p.runModal<frmAFI>("mnuWriteAFI", [](frmAFI *d) {
        d->cbTagType->setCurrentIndex(d->cbTagType->findData(1));
        d->cbSerialNumber->setCurrentIndex(0);
        d->cmdOk->click();
    });
    // Nothing follows the read: 200 ms on the program's clock.
    ::waitFor(200, nullptr, &p.clock);
    // A single frame shows both that the read was not repeated and that no write followed it.
    EXPECT_EQ(p.received(), QStringList{"131: 01 01 04 " + hexList(IcodeSerial)});
    // The program goes on: the next command is sent and answered.
    EXPECT_TRUE(p.action("mnuWriteAFI")->isEnabled());
}

TEST(TransponderDialogs, KeyWOpensTheWriteDialogModally)
{
    DialogRig p(hfReader());
    p.window->show();
    p.window->activateWindow();
    QString opened;
    // Queued before the key is sent, because keyClick() does not return while the modal dialog
    // runs. The timer fires inside the dialog's own loop, notes its name and closes it.
    QTimer::singleShot(0, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        opened = modal ? modal->objectName() : QStringLiteral("none");
        if (auto *d = qobject_cast<QDialog *>(modal))
            d->reject();
    });
    // The key goes where the operator's key goes: to the focus widget (the
    // data window shown at start), else the main window.
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus && p.window->isAncestorOf(focus) ? focus : p.window, Qt::Key_W);
    EXPECT_EQ(opened, "frmWrite");
}

TEST(TransponderDialogs, ReaderSettingsF3AndF4OpenReadAndWriteModally)
{
    DialogRig p(hfReader());
    // view() gives the configuration window through a base type; the cast yields null if another
    // kind of view is attached.
    auto *settings = dynamic_cast<frmReaderSettings *>(p.app->readerConfiguration.view());
    ASSERT_NE(settings, nullptr);
    settings->show();
    QStringList opened;
    for (const Qt::Key key : {Qt::Key_F3, Qt::Key_F4}) {
        // A single-shot timer serves one dialog, so each key queues its own before it is pressed.
        QTimer::singleShot(0, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            opened << (modal ? modal->objectName() : QStringLiteral("none"));
            if (auto *d = qobject_cast<QDialog *>(modal))
                d->reject();
        });
        // Pressed and released in a combo box, which would take F4 itself.
        QTest::keyClick(settings->cbMode, key);
    }
    // The order of the names ties each key to its dialog: F3 to read, F4 to write.
    EXPECT_EQ(opened, (QStringList{"frmRead", "frmWrite"}));
    // F4 normally opens a combo box's list. A hidden list shows that the window took the key
    // before the box could act on it.
    EXPECT_FALSE(settings->cbMode->view()->isVisible());
    // With Ctrl held the keys are not taken.
    QTest::keyRelease(settings, Qt::Key_F3, Qt::ControlModifier);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
