// The UHF option dialogs and the power presets window in the program as
// main() builds it, against a simulated UHF reader: the buttons of the UHF
// configuration window open the tag-type options, the LBT channels and the
// write data, whose edits reach the reader with the next SET; "Edit Power
// Settings..." and "Get Values" fill the power presets from the reader's
// table, a live update sends one SET a delay after the last key, and the
// preset files go out and come back.

#include "CIniFile.h"
#include "CZub.h"
#include "ProgramRig.h"
#include "RecordEntry.h"
#include "TestSupport.h"
#include "UhfSimReader.h"
#include "ZubOptionWindows.h"
#include "ZubSettingsModel.h"
#include "ZubSettingsWindow.h"
#include "frmGen2Settings.h"
#include "frmLbtChannels.h"
#include "frmProgData.h"
#include "frmSelectionOptions.h"
#include "frmZubSettings.h"
#include "modZub.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QInputDialog>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

namespace {

using namespace kelvosim;

// The device type the simulated reader reports. The constructor of Rig waits until the program has
// stored this type, so no test sends a command before the reader has been identified.
constexpr quint16 kUhfReader = 0x2063;

// Builds a full-length configuration whose bytes follow a pattern, wrapping at 256, so that
// neighbouring bytes differ and a misplaced one shows up in a comparison. Byte 99, for example,
// starts as 0x30 + 297 = 345, which is stored as 0x59; the Gen2 test later expects 0x12 there. The
// fixed bytes are set after the loop because they replace pattern values.
QByteArray image(quint8 tagType)
{
    QByteArray out;
    for (int i = 0; i < CZub::LongLength; ++i)
        out.append(char(quint8(0x30 + i * 3)));
    out[15] = char(0x80); // read mode
    out[23] = char(3);    // power preset 3
    out[33] = char(tagType);
    out[35] = char(0x01);
    return out;
}

// Fifty values from 100 to 149, so a value names its own place in the table: value minus 100 is
// the index. The tests read the table as ten presets of five entries, the power first and then
// mod1 to mod4. Preset 9, mod4 is therefore 9 * 5 + 4 = 49, with the value 149.
QByteArray powerTable()
{
    QByteArray t;
    for (int i = 0; i < 50; ++i)
        t.append(char(quint8(100 + i)));
    return t;
}

// Runs `answer` on the next dialog of type T that is shown (from its show
// event, once its own loop runs).
template <typename T>
class WhenDialogShown : public QObject
{
public:
    explicit WhenDialogShown(std::function<void(T *)> answer)
        : m_answer(std::move(answer))
    {
        // The filter sits on the application, so it sees the events of windows that do not exist
        // yet. It stays until this object is destroyed, and each T shown in that time is answered
        // and counted, not just the first.
        qApp->installEventFilter(this);
    }
    int seen = 0;

protected:
    // The cast on the watched object picks out dialogs of type T. Returning false lets the event
    // go on to its receiver; true would swallow it.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (auto *d = qobject_cast<T *>(watched)) {
                ++seen;
                // The zero timer puts the answer off until an event loop runs again, since inside
                // the show event the dialog is not yet ready to be closed. The dialog is the
                // timer's context, so the call is dropped if the dialog is destroyed first. The
                // lambda also uses this object, which has to be alive when the timer fires.
                QTimer::singleShot(0, d, [this, d] { m_answer(d); });
            }
        return false;
    }

private:
    std::function<void(T *)> m_answer;
};

// One running program connected to one simulated reader, with shortcuts to both sides: zub() and
// the windows show what the program holds, while readerImage() and powerSets() show what arrived
// at the reader. Tests call open() first, edit through the windows, and then call set() to send
// the result.
struct Rig
{
    // The checks are EXPECT because gtest's ASSERT macros return from the function and cannot be
    // used in a constructor. A failed start is therefore reported but does not end the test.
    explicit Rig(quint8 tagType = 16, const QString &ini = QString(), qint32 firmware = 0x118)
        : p(reader(tagType, firmware), LinkKind::TcpServer, ini, QStringLiteral("zuboptions"))
    {
        EXPECT_TRUE(p.started);
        p.start();
        EXPECT_TRUE(
            p.waitFor([&] { return p.app->readerState.identity.deviceType == kUhfReader; }));
    }
    static DeviceConfig reader(quint8 tagType, qint32 firmware)
    {
        QByteArray bytes = image(tagType);
        // The reader's image has to be as long as its firmware's layout. The full pattern is built
        // first and cut afterwards, so the bytes that remain are the same for each firmware.
        bytes.truncate(CZub::layoutLength(firmware));
        DeviceConfig d = uhfSimReader(kUhfReader, firmware, bytes);
        d.powerTable = powerTable();
        return d;
    }
    CZub &zub() { return p.app->uhfConfiguration.zub(); }
    // Looked up again at each call, because the pointer is null until the window exists.
    frmZubSettings *settings() { return p.window->zubSettings().window(); }
    ZubOptionWindows &options() { return p.window->zubOptions(); }
    // The configuration window with the reader's image.
    frmZubSettings *open()
    {
        // Asks the reader for its configuration and waits for two things: the window is visible
        // and the program's image equals the reader's. Visibility alone would not show that the
        // window holds this reader's data. If the wait fails, the result may be null, which is why
        // several tests check it.
        p.app->commandSender.sendBusCommand(9, {2, 0x41});
        EXPECT_TRUE(p.waitFor([&] {
            return settings() && settings()->isVisible() &&
                   zub().image() == p.sim->device(0)->uhfImage();
        }));
        return settings();
    }
    void set()
    {
        // Cleared before the click, so the wait can be met only by an acknowledgement that comes
        // afterwards; one left from an earlier SET would end it at once. The ASSERT below leaves
        // this helper only, and the calling test goes on.
        p.app->readerState.flags.configAcknowledged = false;
        settings()->cmdSet->click();
        ASSERT_TRUE(p.waitFor([&] { return p.app->readerState.flags.configAcknowledged; }));
    }
    QByteArray readerImage() { return p.sim->device(0)->uhfImage(); }
    // The power-table SETs the reader heard.
    std::vector<QByteArray> powerSets()
    {
        std::vector<QByteArray> out;
        // Rebuilt from the recorder at each call, so the tests compare the number of entries. The
        // size check comes first because bytes 3, 4 and 5 are read after it. The 52 bytes kept are
        // the two that mark the power table plus its 50 values.
        for (const RecordEntry &e : p.sim->recorder().frames(RecordEntry::Direction::Received))
            if (e.frame.size() > 5 && quint8(e.frame[3]) == 9 &&
                e.frame.mid(4, 2) == QByteArray("\x80\x29", 2))
                out.push_back(e.frame.mid(4, 52));
        return out;
    }
    frmZubPowerTab *power() { return options().powerWindow(); }
    bool powerShown()
    {
        return p.waitFor([&] { return power() && power()->isVisible(); });
    }
    ProgramRig p;
};

TEST(ZubOptionWindowsEndToEnd, Gen2OptionsAndTheLbtChannelsReachTheReaderWithTheNextSet)
{
    Rig r;
    frmZubSettings *w = r.open();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->cmdTagOptions->isVisible());
    ASSERT_TRUE(w->optTag[1]->isChecked());
    ASSERT_TRUE(w->cmdTagOptions->isEnabled());
    r.zub().setGen2Truncate(false);

    // The answer has to be in place before the click, because the click returns only after the
    // dialog has been closed. The count can therefore be checked directly afterwards.
    WhenDialogShown<frmGen2Settings> gen2([](frmGen2Settings *d) {
        d->chkTruncate->setChecked(false);
        d->txtPcBits->setText(QStringLiteral("3000"));
        d->txtSelectionMask[16]->setText(QStringLiteral("12"));
        d->cmdOk->click();
    });
    w->cmdTagOptions->click();
    EXPECT_EQ(gen2.seen, 1);
    EXPECT_EQ(quint8(r.zub().image().at(99)), 0x12);

    ASSERT_TRUE(w->cmdChannelsLbt->isEnabled());
    WhenDialogShown<frmLbtChannels> lbt([](frmLbtChannels *d) {
        EXPECT_EQ(d->windowTitle(), "channel selection LBT");
        // This button leaves no channel checked. Items 0 and 2, checked afterwards, then give bits
        // 0 and 2 alone: 1 + 4 = 0x0005.
        d->cmdSelectAll[1]->click();
        d->lbChannels->item(0)->setCheckState(Qt::Checked);
        d->lbChannels->item(2)->setCheckState(Qt::Checked);
        d->cmdOk->click();
    });
    w->cmdChannelsLbt->click();
    EXPECT_EQ(lbt.seen, 1);
    EXPECT_EQ(r.zub().ChannelSelection(), 0x0005);
    EXPECT_FALSE(w->chkChannelsLbtAll->isChecked());

    r.set();
    EXPECT_EQ(quint8(r.readerImage().at(99)), 0x12);
    // Comparing the whole image shows that both dialogs' edits arrived and that no other byte
    // differs between the program and the reader.
    EXPECT_EQ(r.readerImage(), r.zub().image());
}

// The write-data editor takes 32 bytes at a firmware with the long layout;
// a version reply of an older firmware while it is open leaves 12 places,
// and Ok stores those 12.
TEST(ZubOptionWindowsEndToEnd, WriteDataStoresWhatTheLayoutHoldsAfterAFirmwareChange)
{
    Rig r;
    frmZubSettings *w = r.open();
    ASSERT_NE(w, nullptr);
    const int write = w->cbMode->findText(QStringLiteral("write"));
    ASSERT_GE(write, 0);
    w->cbMode->setCurrentIndex(write);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
    // emits it itself. The same goes for textEdited after setText further down.
    emit w->cbMode->activated(write);
    ASSERT_TRUE(w->cmdProgData->isEnabled());
    QByteArray typed;
    for (int i = 0; i < 32; ++i)
        typed.append(char(0xA0 + i));
    WhenDialogShown<frmWriteData> data([&](frmWriteData *d) {
        EXPECT_EQ(d->numBytes(), 32);
        for (int i = 0; i < d->numBytes(); ++i) {
            const QString hex = QString::fromLatin1(typed.mid(i, 1).toHex().toUpper());
            d->Text1[size_t(i)]->setText(hex);
            emit d->Text1[size_t(i)]->textEdited(hex);
        }
        // An older firmware answers a version request while the editor is open.
        r.p.sim->device(0)->config().firmwareMajor = 0x01;
        r.p.sim->device(0)->config().firmwareMinor = 0x01;
        // Changing the simulator's configuration tells the program nothing by itself; only the
        // version reply does. Major 0x01 and minor 0x01 arrive as 0x101. The wait stands before
        // accept() so that the shorter layout is already in force when the editor stores its
        // bytes.
        r.p.app->readerCommands.requestVersion();
        EXPECT_TRUE(
            r.p.waitFor([&] { return r.p.app->readerState.identity.firmwareVersion == 0x101; }));
        d->accept();
    });
    w->cmdProgData->click();
    EXPECT_EQ(data.seen, 1);
    ASSERT_EQ(r.zub().UBoundSchreibDaten(), 12);
    QByteArray stored;
    // SchreibDaten counts from 1, while the typed bytes count from 0. The 12 places hold 0xA0 to
    // 0xAB, and the other 20 typed bytes are left out.
    for (qint16 i = 1; i <= 12; ++i)
        stored.append(char(r.zub().SchreibDaten(i)));
    EXPECT_EQ(stored.toHex(), typed.left(12).toHex());
}

TEST(ZubOptionWindowsEndToEnd, WriteDataAndTagiduOptionsFromTheirButtons)
{
    Rig r(13); // TAGIDU
    frmZubSettings *w = r.open();
    ASSERT_TRUE(w->optTag[5]->isChecked());
    // The write mode enables "prog data...".
    const int write = w->cbMode->findText(QStringLiteral("write"));
    ASSERT_GE(write, 0);
    w->cbMode->setCurrentIndex(write);
    emit w->cbMode->activated(write);
    ASSERT_TRUE(w->cmdProgData->isEnabled());
    WhenDialogShown<frmWriteData> data([](frmWriteData *d) {
        EXPECT_EQ(d->numBytes(), 32);
        d->TextA[0]->setText(QStringLiteral("Z"));
        emit d->TextA[0]->textEdited(QStringLiteral("Z"));
        d->accept();
    });
    w->cmdProgData->click();
    EXPECT_EQ(data.seen, 1);
    EXPECT_EQ(r.zub().SchreibDaten(1), 'Z');

    // TAGIDU: Cancel leaves the mark alone, Ok sets it.
    r.p.app->commandSender.sendBusCommand(9, {2, 0x41});
    // Reading the configuration again clears the modified mark. Without this, a mark left by the
    // earlier edits would make the check after Cancel meaningless.
    ASSERT_TRUE(r.p.waitFor([&] { return !w->modified(); }));
    ASSERT_TRUE(w->cmdTagOptions->isEnabled());
    {
        // The inner block ends this watcher before the next one is made. If both were installed,
        // both would answer the second dialog, one with Cancel and one with Ok.
        WhenDialogShown<frmTagiduSettings> cancel(
            [](frmTagiduSettings *d) { d->cmdCancel->click(); });
        w->cmdTagOptions->click();
        EXPECT_EQ(cancel.seen, 1);
        EXPECT_FALSE(w->modified());
    }
    WhenDialogShown<frmTagiduSettings> ok([](frmTagiduSettings *d) {
        // Rig's default firmware is 0x118, one below the version at which this frame becomes
        // available.
        EXPECT_FALSE(d->fraAFI->isEnabled()) << "below firmware 0x119";
        d->cbMaskLength->setCurrentIndex(9);
        d->cmdOk->click();
    });
    w->cmdTagOptions->click();
    EXPECT_EQ(ok.seen, 1);
    EXPECT_TRUE(w->modified());
    EXPECT_EQ(r.zub().TagiduMaskLength(), 9);
}

TEST(ZubOptionWindowsEndToEnd, IsoBOptionsWithATemplateOfTheSettingsFile)
{
    // The word after ISOB-OPTIONS in the section name becomes the template's menu text, "fast".
    // The mask A1B2 is read as hex digits, two to a byte, which gives 0xA1 for mask byte 1 and
    // 0xB2 for byte 2.
    Rig r(10, QStringLiteral("[ISOB-OPTIONS fast]\nSelectionRules=3\nSelectionMask=A1B2\n"));
    frmZubSettings *w = r.open();
    ASSERT_TRUE(w->optTag[0]->isChecked());
    ASSERT_TRUE(w->cmdTagOptions->isEnabled());
    WhenDialogShown<frmIsoBSettings> isoB([](frmIsoBSettings *d) {
        ASSERT_TRUE(d->mnuLoad->isEnabled());
        ASSERT_EQ(d->mnuTemplate.front()->text(), "fast");
        d->mnuTemplate.front()->trigger();
        EXPECT_EQ(d->cbSelectionRules->currentIndex(), 3);
        // The list index is the mask itself, and the check boxes follow it bit by bit: 0xA5 is
        // 1010 0101, so box 7 is checked and box 6 is not.
        d->cbSelectionByteMask->setCurrentIndex(0xA5);
        EXPECT_TRUE(d->chkSelectionByteMask[7]->isChecked());
        EXPECT_FALSE(d->chkSelectionByteMask[6]->isChecked());
        d->cmdOk->click();
    });
    w->cmdTagOptions->click();
    EXPECT_EQ(isoB.seen, 1);
    EXPECT_EQ(r.zub().IsoBSelectionRules(), 3);
    EXPECT_EQ(r.zub().IsoBSelectionByteMask(), 0xA5);
    EXPECT_EQ(r.zub().IsoBSelectionMaskByte(1), 0xA1);
    EXPECT_EQ(r.zub().IsoBSelectionMaskByte(2), 0xB2);
    EXPECT_FALSE(w->modified()) << "the ISO-B options set no mark";
    // The SET goes out although the window is not marked as modified, and the comparison shows
    // that the options are part of it.
    r.set();
    EXPECT_EQ(r.readerImage(), r.zub().image());
}

TEST(ZubOptionWindowsEndToEnd, PowerPresetsFromTheReaderAndALiveUpdateAfterTheLastKey)
{
    Rig r(16, QStringLiteral("[ZubPowerSettings]\nLiveUpdate=-1\n"));
    frmZubSettings *w = r.open();
    ASSERT_TRUE(w->cmdPowerTab->isEnabled());
    w->cmdPowerTab->click();
    ASSERT_TRUE(r.powerShown());
    frmZubPowerTab *t = r.power();
    EXPECT_EQ(t->windowTitle(), "Tavro : Power Presets");
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(t->Text1[size_t(i)]->text(), QString::number(100 + i)) << i;
    EXPECT_TRUE(t->chkLiveUpdate->isChecked());

    // Preset 3, Gen2 written: power box 15, modulation box 18.
    t->refreshPresetView();
    // Five boxes to a preset put the power of preset 3 at 3 * 5 = 15 and its mod3 at 15 + 3 = 18.
    // The slider shows the value of box 15, which is 100 + 15 = 115.
    EXPECT_EQ(t->powerBoxIndex(), 15);
    EXPECT_EQ(t->modBoxIndex(), 18);
    EXPECT_TRUE(t->Text1[15]->font().bold());
    EXPECT_EQ(t->sldPower->value(), 115);

    // Three keys into the power box: one SET, a second after the last.
    t->Text1[15]->setFocus();
    // The selection makes the first key replace the old 115. The box then passes through 1 and 12
    // before it reaches 120, and neither of those may go to the reader.
    t->Text1[15]->selectAll();
    QTest::keyClicks(t->Text1[15], QStringLiteral("120"));
    EXPECT_EQ(t->sldPower->value(), 120);
    EXPECT_TRUE(t->timerUpdate->isActive());
    EXPECT_EQ(t->timerUpdate->interval(), 1000);
    EXPECT_TRUE(r.powerSets().empty()) << "nothing before the delay";
    // The delay runs out (stepped: the timer's expiry, not its wait).
    t->timerUpdate->stop();
    // The timer was stopped first so that its real expiry cannot send a second SET. Emitting
    // timeout by hand then runs the same handler without the wait of a second.
    QMetaObject::invokeMethod(t->timerUpdate, "timeout");
    ASSERT_TRUE(r.p.waitFor([&] { return r.powerSets().size() == 1; }));
    QByteArray expected("\x80\x29", 2);
    expected += powerTable();
    // The value is at offset 17 because two bytes stand before the table. Only this entry differs
    // from the table the reader sent: 120 in place of 115.
    expected[2 + 15] = char(120);
    EXPECT_EQ(r.powerSets().front().toHex(), expected.toHex());
    ASSERT_TRUE(r.p.waitFor([&] { return r.p.sim->device(0)->powerTable() == expected.mid(2); }));
    EXPECT_FALSE(t->timerUpdate->isActive());

    // A box outside the table's bytes is refused with a message.
    t->Text1[3]->setText(QStringLiteral("300"));
    t->cmdSendTab->click();
    ASSERT_EQ(r.p.boxes.size(), 1);
    EXPECT_EQ(r.p.boxes.last(),
              "preset 0, mod3: the value 300 is out of range (0 to 255); nothing was sent.");
    // Still the one SET from the live update, so the refused table did not go out.
    EXPECT_EQ(r.powerSets().size(), 1u);

    // "Get Values" reads the reader's table again into the same window.
    r.p.sim->device(0)->powerTable()[0] = char(7);
    t->cmdGetTab->click();
    // Box 3 still holds the refused 300, so the wait cannot be met before the reader's table has
    // arrived. Only then does box 0 tell whether the changed byte was read.
    ASSERT_TRUE(r.p.waitFor([&] { return t->Text1[3]->text() == QString::number(103); }));
    EXPECT_EQ(t->Text1[0]->text(), "7");
    EXPECT_EQ(r.power(), t) << "one window";
}

TEST(ZubOptionWindowsEndToEnd, PresetFilesGoOutAndComeBack)
{
    Rig r;
    r.open();
    r.settings()->cmdPowerTab->click();
    ASSERT_TRUE(r.powerShown());
    frmZubPowerTab *t = r.power();
    const QDir dir(testsupport::freshDir(QStringLiteral("zubpowerfiles")));
    QString chosen = dir.filePath(QStringLiteral("powers"));
    QStringList titles;
    // Replaces the file dialog, so no window opens. The variable chosen is captured by reference,
    // and a later assignment to it decides which file the next question returns. The first name
    // has no extension, yet the file is expected as powers.ini.
    r.p.app->parameterFile.services().fileDialog = [&](const CParameterFile::FileQuestion &q) {
        titles << q.title;
        return chosen;
    };
    t->mnuSaveConfiguration->trigger();
    ASSERT_TRUE(QFile::exists(dir.filePath("powers.ini")));
    EXPECT_EQ(titles.last(), "save power settings as");
    CIniFile saved(dir.filePath("powers.ini"));
    EXPECT_EQ(saved.GetNumber("preset9", "mod4", 0), 149);
    EXPECT_EQ(saved.GetString("FileType", "Generator", ""), "Tavro");

    // Overwrites all the boxes, so the values checked after loading can only have come from the
    // file.
    for (QLineEdit *box : t->Text1)
        box->setText(QStringLiteral("1"));
    chosen = dir.filePath(QStringLiteral("powers.ini"));
    t->mnuLoadConfiguration->trigger();
    EXPECT_EQ(titles.last(), "load power settings from");
    EXPECT_EQ(t->Text1[49]->text(), "149");
    EXPECT_EQ(t->Text1[0]->text(), "100");
    ASSERT_FALSE(r.p.boxes.isEmpty());
    EXPECT_EQ(r.p.boxes.last(), "50 value loaded");

    QFile foreign(dir.filePath("foreign.ini"));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("[FileType]\nGenerator=tavro\nType=1\n[preset0]\npower=5\n");
    // Closing writes the buffered text to disk before the program opens the file. Its preset0
    // power belongs to box 0, so a 5 there instead of 100 would show that the refused file had
    // been loaded after all.
    foreign.close();
    chosen = foreign.fileName();
    t->mnuLoadConfiguration->trigger();
    EXPECT_EQ(r.p.boxes.last(), "wrong file format !\r\ngenerator=tavro\r\nfiletype=1");
    EXPECT_EQ(t->Text1[0]->text(), "100") << "nothing loaded";

    t->mnuExit->trigger();
    // The window may go away only after the event loop has run again, so its disappearance is
    // waited for.
    ASSERT_TRUE(r.p.waitFor([&] { return r.power() == nullptr; }));
}

// The program's save dialogs, answered with a bare name, write the name with
// their file type's extension: the configuration as .cfg, the power presets
// as .ini.
TEST(ZubOptionWindowsEndToEnd, SaveDialogsGiveABareNameTheirExtension)
{
    Rig r;
    frmZubSettings *s = r.open();
    ASSERT_NE(s, nullptr);
    s->cmdPowerTab->click();
    ASSERT_TRUE(r.powerShown());
    const QDir dir(testsupport::freshDir(QStringLiteral("savenames")));
    QString typed;
    QStringList extensions;
    QList<QWidget *> owners;
    // This test uses the real Qt dialog, not a replaced service. The variable typed is captured by
    // reference, so the loop below sets the name for each save.
    WhenDialogShown<QFileDialog> operatorTypes([&](QFileDialog *fd) {
        extensions << fd->defaultSuffix();
        owners << fd->parentWidget();
        fd->setDirectory(dir.path());
        fd->selectFile(typed);
        // QFileDialog::accept is protected, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(fd, "accept");
    });
    // Answers the text question that comes with saving; left open, it would hold up the save.
    WhenDialogShown<QInputDialog> describes([](QInputDialog *d) {
        d->setTextValue(QStringLiteral("one"));
        d->accept();
    });
    struct Case
    {
        QAction *save;
        QString typed;
        QString written;
    };
    const Case cases[] = {
        {s->mnuSaveConfiguration, QStringLiteral("jom500"), QStringLiteral("jom500.cfg")},
        {r.power()->mnuSaveConfiguration, QStringLiteral("presets1"),
         QStringLiteral("presets1.ini")},
    };
    for (const Case &c : cases) {
        typed = c.typed;
        c.save->trigger();
        EXPECT_TRUE(QFile::exists(dir.filePath(c.written)))
            << dir.entryList().join(' ').toStdString();
    }
    EXPECT_EQ(operatorTypes.seen, 2);
    EXPECT_EQ(extensions, (QStringList{"cfg", "ini"}));
    // Each dialog belongs to the window it was asked from.
    EXPECT_EQ(owners, (QList<QWidget *>{s, r.power()}));
    // The exact list also shows that no file was written under the bare name.
    EXPECT_EQ(dir.entryList(QDir::Files), (QStringList{"jom500.cfg", "presets1.ini"}));
    EXPECT_TRUE(r.p.boxes.contains("configuration saved in " + dir.filePath("jom500.cfg")))
        << r.p.boxes.join('\n').toStdString();
}

// In portal mode the read and the write boxes are both shown, one pair
// above the other, never drawn over each other.
TEST(ZubOptionWindowsEndToEnd, PortalModeShowsReadAndWriteBoxesApart)
{
    // Portal mode is there below the medium layout.
    Rig r(16, QString(), 0x101);
    frmZubSettings *w = r.open();
    ASSERT_NE(w, nullptr);
    const int portal = w->cbMode->findText(QStringLiteral("portal mode"));
    ASSERT_GE(portal, 0);
    w->cbMode->setCurrentIndex(portal);
    emit w->cbMode->activated(portal);
    // Runs the pending layout at once; without it the geometries could still be those of the
    // previous mode.
    w->layout()->activate();
    QList<QWidget *> boxes;
    for (size_t i = 0; i < 2; ++i)
        boxes << w->cbAddress[i] << w->cbBytes[i];
    for (QWidget *box : boxes)
        EXPECT_TRUE(box->isVisible());
    // Starting b at a + 1 compares each pair once and no box with itself: four boxes give six
    // pairs. Geometries are relative to the parent, so the comparison has a meaning only for boxes
    // with the same parent.
    for (qsizetype a = 0; a < boxes.size(); ++a)
        for (qsizetype b = a + 1; b < boxes.size(); ++b)
            EXPECT_FALSE(boxes[a]->geometry().intersects(boxes[b]->geometry()))
                << a << " and " << b;
}

// Whatever mode is chosen, no two controls of the mode frame are drawn over
// each other: below the medium layout (portal mode) and in test firmware
// (TEST mode).
TEST(ZubOptionWindowsEndToEnd, ModeFrameControlsNeverOverlap)
{
    for (const qint32 firmware : {0x101, ZubSettingsModel::TestFirmware}) {
        SCOPED_TRACE(firmware);
        // Each firmware gets a program and a reader of its own, so nothing is carried over from
        // the first run.
        Rig r(16, QString(), firmware);
        frmZubSettings *w = r.open();
        ASSERT_NE(w, nullptr);
        QWidget *frame = w->cbMode->parentWidget();
        ASSERT_NE(frame, nullptr);
        for (int mode = 0; mode < w->cbMode->count(); ++mode) {
            SCOPED_TRACE(w->cbMode->itemText(mode).toStdString());
            w->cbMode->setCurrentIndex(mode);
            emit w->cbMode->activated(mode);
            w->layout()->activate();
            QList<QWidget *> shown;
            // Only direct children are taken, because they share the frame's coordinates.
            // isVisibleTo leaves out the controls hidden in this mode, which may well occupy the
            // same place as the ones shown.
            for (QWidget *c : frame->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                if (c->isVisibleTo(frame))
                    shown << c;
            for (qsizetype a = 0; a < shown.size(); ++a)
                for (qsizetype b = a + 1; b < shown.size(); ++b)
                    EXPECT_FALSE(shown[a]->geometry().intersects(shown[b]->geometry()))
                        << shown[a]->metaObject()->className() << " "
                        << shown[a]->property("text").toString().toStdString() << " and "
                        << shown[b]->metaObject()->className() << " "
                        << shown[b]->property("text").toString().toStdString();
        }
    }
}

} // namespace
