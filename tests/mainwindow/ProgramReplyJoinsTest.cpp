// More joins of the program as main() builds it, against the simulator:
// the reader configuration handed to the configuration program, the serial
// numbers an inventory gives the tag dialogs, the AutoLog in the data
// window's caption, display options and stored settings acting where the
// operator sees them.

#include "JoinRig.h"
#include "MainToolbar.h"
#include "ReaderConfiguration.h"
#include "ScopedEnv.h"
#include "TestSupport.h"
#include "UserCommandWiring.h"
#include "frmMessage.h"
#include "frmRead.h"
#include "frmReaderSettings.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

using namespace kelvosim;
using namespace joins;

// The message windows that open (they are modal), each noted and answered
// as it shows: OK, with Shift held while `withShift` says so.
class MessageAnswers : public QObject
{
public:
    // Installed on the application object, the filter sees events of all widgets in this thread,
    // also of windows created later, until this object is destroyed.
    MessageAnswers() { qApp->installEventFilter(this); }
    ~MessageAnswers() override { qApp->removeEventFilter(this); }

    // Both lists get their entry from the same Show event, so the same index in titles and texts
    // means the same window. They are not cleared between steps: a test that triggers two messages
    // finds two entries.
    QStringList titles;
    QStringList texts;
    // Read when a message window shows, so it has to be set before the action that opens the
    // window.
    bool withShift = false;

protected:
    // Returns false on all paths, so the filter watches without swallowing the event and the
    // window still gets its Show.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<frmMessage *>(watched);
        if (!box || event->type() != QEvent::Show)
            return false;
        titles << box->windowTitle();
        texts << box->message();
        // Copied now, because the lambda below runs later from the event loop, when the member may
        // have changed.
        const bool shift = withShift;
        // The click waits for the next turn of the event loop. At the Show event the window is
        // still on its way up, and an OK given here would come before its modal loop waits for an
        // answer. With the box as context object, the call is dropped if the box is destroyed
        // first.
        QTimer::singleShot(0, box, [box, shift] {
            // Shift goes down before the click and comes up after it, so the code that OK runs can
            // find the key held.
            if (shift)
                QTest::keyPress(box->windowHandle(), Qt::Key_Shift, Qt::ShiftModifier);
            box->OKButton()->click();
            if (shift)
                QTest::keyRelease(box->windowHandle(), Qt::Key_Shift);
        });
        return false;
    }
};

// "command: data" of the frames the reader received from `from` on.
QStringList framesFrom(Simulator &sim, size_t from)
{
    // `from` is an index into all received frames, counted before short or damaged ones are
    // skipped, which is how framesHeard() counts too. A frame carries its command in byte 3, its
    // data from byte 4 and three more bytes behind the data. So 7 bytes is the shortest frame,
    // printed as "2: " with nothing after the blank, and a 9-byte frame with command 9 and data 02
    // 41 gives "9: 02 41". The command is printed in decimal, the data in hex.
    QStringList out;
    const auto frames = sim.recorder().frames(RecordEntry::Direction::Received);
    for (size_t i = from; i < frames.size(); ++i) {
        const QByteArray f = frames[i].frame;
        if (f.size() < 7 || !frames[i].intact)
            continue;
        out << QStringLiteral("%1: %2")
                   .arg(quint8(f[3]))
                   .arg(QString::fromLatin1(f.mid(4, f.size() - 7).toHex(' ')));
    }
    return out;
}

size_t framesHeard(Simulator &sim)
{
    // Counts damaged and short frames as well; taken before an action, the number is the start
    // index to give framesFrom() afterwards.
    return sim.recorder().frames(RecordEntry::Direction::Received).size();
}

// The open, visible window of type T, if any.
template <class T>
T *shownWindow()
{
    // A window that exists but is hidden is passed over, so callers get null for a dialog that did
    // not open and assert on it before use.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<T *>(w); found && found->isVisible())
            return found;
    return nullptr;
}

TEST(ProgramReplyJoins, ConfigurationOfAReaderForTheConfigurationProgramGoesOnOnlyWithShift)
{
    // An older UHF reader, and no configuration program beside Tavro.
    JoinRig rig(readerWithTags(0x2072, 0), QString(), QStringLiteral("joins config missing"));
    rig.app->stelvaneAvailable = false;
    QAction *configuration = rig.action("mnuConfig");
    ASSERT_TRUE(configuration->isEnabled());
    MessageAnswers answers;

    // OK alone: the message, and nothing but the version request goes out.
    size_t from = framesHeard(*rig.sim);
    // The message is modal, so trigger() comes back after it has been answered, and the title can
    // be compared without a wait.
    configuration->trigger();
    EXPECT_EQ(answers.titles,
              QStringList{QStringLiteral("Tavro : configuration program not found")});
    EXPECT_EQ(framesFrom(*rig.sim, from), QStringList{QStringLiteral("2: ")});

    // OK with Shift held: one request of the configuration.
    answers.withShift = true;
    // Counted anew, or the version request of the first go would be listed again.
    from = framesHeard(*rig.sim);
    configuration->trigger();
    EXPECT_EQ(answers.titles.size(), 2);
    // Waits for two frames and then compares the whole list, so the order counts and a further
    // frame received by then fails the test.
    ASSERT_TRUE(rig.waitFor([&] { return framesFrom(*rig.sim, from).size() >= 2; }));
    EXPECT_EQ(framesFrom(*rig.sim, from), (QStringList{"2: ", "9: 02 41"}));
}

TEST(ProgramReplyJoins, ConfigurationOfAGen2ReaderGoesToTheConfigurationProgram)
{
    // A Gen2 reader whose firmware would allow configuring it directly:
    // "G" hands it to the configuration program, here its "not found"
    // message, instead of a request whose reply has no window.
    DeviceConfig d = readerWithTags(0x2101, 0);
    d.family = ReaderFamily::Uhf;
    d.firmwareMinor = 0x10;
    JoinRig rig(d, QString(), QStringLiteral("joins config gen2"));
    // The choice under test depends on the device type, so the program must already know the
    // reader before the key is pressed.
    ASSERT_EQ(rig.app->readerState.identity.deviceType, 0x2101);
    rig.app->stelvaneAvailable = false;
    MessageAnswers answers;
    const size_t from = framesHeard(*rig.sim);
    rig.window->activateWindow();
    // The key goes to the focused widget, as a real key press would. If nothing has the focus, or
    // it lies outside the main window, the main window gets the key itself.
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus && rig.window->isAncestorOf(focus) ? focus : rig.window, Qt::Key_G);
    EXPECT_EQ(answers.titles,
              QStringList{QStringLiteral("Tavro : configuration program not found")});
    EXPECT_TRUE(answers.texts.join('\n').contains(QStringLiteral("KIV20")))
        << answers.texts.join('\n').toStdString();
    // The version asked first (and the region request its reply brings).
    QStringList frames = framesFrom(*rig.sim, from);
    // The region request may or may not have arrived by now. Taking it out keeps the comparison
    // independent of timing.
    frames.removeIf([](const QString &f) { return f == QStringLiteral("9: 8f 41"); });
    EXPECT_EQ(frames, QStringList{QStringLiteral("2: ")});
}

TEST(ProgramReplyJoins, AReadDialogWithAutoRefreshTakesTheTagsOfAnInventory)
{
    JoinRig rig(readerWithTags(0x2026, 3), QString(), QStringLiteral("joins auto refresh"));
    rig.action("mnuread")->trigger();
    QPointer<frmRead> read = shownWindow<frmRead>();
    ASSERT_TRUE(read);
    read->chkAutoRefresh->setChecked(true);
    // The list starts empty, so the three entries awaited below can come from nothing but the
    // inventory.
    ASSERT_EQ(read->cbSerialNumber->count(), 0);

    rig.action("mnuInventory")->trigger();
    ASSERT_TRUE(rig.waitFor([&] { return read->cbSerialNumber->count() == 3; }))
        << read->cbSerialNumber->count();
    // Looks for E0040100AABBCC01 to ...03 by text, not by position; findText() gives -1 for a
    // missing entry.
    for (int i = 1; i <= 3; ++i)
        EXPECT_GE(read->cbSerialNumber->findText(QStringLiteral("E0040100AABBCC0%1").arg(i)), 0)
            << i;
    read->close();
}

TEST(ProgramReplyJoins, TheTagDialogsOffer101SerialNumbersNewestFirst)
{
    // 102 transponders, brought into the field ten at a time.
    constexpr int Tags = 102;
    // 102 tags make eleven rounds, ten of ten tags and a last one of two. One tag more than the
    // list holds is enough to push out the oldest.
    constexpr int AtOnce = 10;
    DeviceConfig d = readerWithTags(0x2026, 0);
    for (int i = 0; i < Tags; ++i) {
        TagConfig tag;
        tag.name = QStringLiteral("t%1").arg(i);
        tag.type = 4;
        tag.uid = QByteArray::fromHex("E004010000000000");
        // The index goes into the last two bytes, high byte first: tag 101 becomes
        // E004010000000065, tag 0 ends in 0000.
        tag.uid[6] = char(i >> 8);
        tag.uid[7] = char(i & 0xFF);
        d.tags.push_back(tag);
    }
    JoinRig rig(d, QString(), QStringLiteral("joins serial cap"));
    // References to the live objects, not copies: changes to the tags act on the running
    // simulator, and `serials` shows the program's list as it grows.
    std::vector<TagState> &tags = rig.sim->device(0)->tags();
    const QStringList &serials = rig.app->serialNumberLists.lbSerialNumbers;
    int seen = 0;
    for (int first = 0; first < Tags; first += AtOnce) {
        // The transponders of the last round leave unreported, so the
        // reader names only the new ones.
        for (int i = 0; i < Tags; ++i) {
            tags[size_t(i)].forcedPresent = i >= first && i < first + AtOnce;
            tags[size_t(i)].reported = false;
        }
        // Runs 10, 20 and so on to 100, then 102, as qMin cuts the 110 of the last round.
        seen = qMin(first + AtOnce, Tags);
        rig.action("mnuInventory")->trigger();
        // The size alone would not do in the last round: 101 entries are reached with tag 100,
        // while tag 101 is still to come. So the newest entry is checked too; after 30 tags it
        // ends in 1D, index 29 in upper case hex. The size is compared first, which keeps first()
        // off an empty list.
        ASSERT_TRUE(rig.waitFor([&] {
            return serials.size() == qMin(seen, 101) &&
                   serials.first() == QStringLiteral("E0040100000000%1")
                                          .arg(seen - 1, 2, 16, QLatin1Char('0'))
                                          .toUpper();
        })) << seen
            << " " << serials.size();
    }

    rig.action("mnuread")->trigger();
    QPointer<frmRead> read = shownWindow<frmRead>();
    ASSERT_TRUE(read);
    QComboBox *offered = read->cbSerialNumber;
    ASSERT_EQ(offered->count(), 101);
    // 0x65 is tag 101, the last one seen. From there the list runs down to tag 1 at index 100, and
    // tag 0 has dropped out.
    EXPECT_EQ(offered->itemText(0), QStringLiteral("E004010000000065"));
    EXPECT_EQ(offered->itemText(100), QStringLiteral("E004010000000001"));
    EXPECT_EQ(offered->findText(QStringLiteral("E004010000000000")), -1);
    read->close();
}

TEST(ProgramReplyJoins, TheDataWindowCaptionNamesTheAutoLog)
{
    const QString dir = testsupport::freshDir(QStringLiteral("joins caption"));
    const QString logFile = dir + QStringLiteral("/auto.txt");
    ProgramRig rig(readerWithTags(0x2026, 1), LinkKind::TcpServer, logIni(logFile, 0),
                   QStringLiteral("joins caption"), nullptr, QStringLiteral("-autolog"));
    rig.start();
    ASSERT_TRUE(rig.waitFor([&] { return !rig.versionLine().isEmpty(); }));
    ASSERT_TRUE(rig.app->autoLog.autoLogOn);

    rig.window->commands().menus().action(QStringLiteral("mnuInventory"))->trigger();
    // The caption is read after the tag's line has arrived, since it counts the lines logged.
    ASSERT_TRUE(rig.waitFor([&] { return rig.app->views.data.count() == 1; }));
    const QString caption = rig.app->views.data.caption();
    // The start and the end of the caption are compared, and the byte count between them is left
    // open.
    EXPECT_TRUE(caption.contains(QStringLiteral("AutoLog : 1 new lines in : ") + logFile + " ("))
        << caption.toStdString();
    EXPECT_TRUE(caption.endsWith(QStringLiteral(" bytes)"))) << caption.toStdString();
}

TEST(ProgramReplyJoins, TheProgrammingInfoItemAsksTheReaderAndShowsTheAnswer)
{
    JoinRig rig(readerWithTags(0x20D5, 0), QStringLiteral("[Options]\nShowVersionTip=0\n"),
                QStringLiteral("joins programming"));
    QAction *item = rig.action("mnuGetReaderProgramming");
    ASSERT_TRUE(item->isEnabled());
    MessageAnswers answers;
    const size_t from = framesHeard(*rig.sim);
    item->trigger();
    // Both requests must have reached the simulator by the time trigger() returns; there is no
    // wait here.
    EXPECT_EQ(framesFrom(*rig.sim, from), (QStringList{"23: 00", "9: 07 40"}));
    EXPECT_EQ(answers.titles, QStringList{QStringLiteral("Tavro : device configuration info")});
    // Asserted, not just expected, because texts[0] is read next.
    ASSERT_EQ(answers.texts.size(), 1);
    EXPECT_TRUE(answers.texts[0].contains(QStringLiteral("Prog-S = ")))
        << answers.texts[0].toStdString();
    EXPECT_TRUE(answers.texts[0].contains(QStringLiteral("Prog-H = ")))
        << answers.texts[0].toStdString();
}

TEST(ProgramReplyJoins, DisplayAsciiActsOnTheNextBlockRead)
{
    DeviceConfig d = readerWithTags(0x2026, 1);
    d.tags[0].blockSize = 4;
    d.tags[0].blockCount = 8;
    // Four letters and 28 zero bytes fill the 8 blocks of 4 bytes, so block 0 holds exactly
    // "TAVR".
    d.tags[0].memory = QByteArrayLiteral("TAVR") + QByteArray(28, '\0');
    JoinRig rig(d, QStringLiteral("[Options]\nShowAscii=0\n"), QStringLiteral("joins ascii"));
    const auto readBlock = [&] {
        TagCommand command;
        command.blockCount = 1;
        command.tagType = 4;
        command.firstBlock = 0;
        command.serialNumber = d.tags[0].uid;
        // The count before the read is also the index of the line the read will add. If no line
        // comes, the lambda returns an empty string instead of reading past the end.
        const int before = rig.app->views.data.count();
        rig.app->readerCommands.busReadTag(command);
        EXPECT_TRUE(rig.waitFor([&] { return rig.app->views.data.count() > before; }));
        return rig.app->views.data.count() > before ? rig.app->views.data.lineText(before)
                                                    : QString();
    };
    const QString hex = readBlock();
    // 54 41 56 52 are the ASCII codes of T, A, V and R.
    EXPECT_TRUE(hex.contains(QStringLiteral("54415652"))) << hex.toStdString();

    // The stored setting was off, so one trigger turns the option on. The same block is then read
    // again, and the letters must replace the hex digits, not join them.
    rig.action("mnuOptionsBlockDataAscii")->trigger();
    const QString text = readBlock();
    EXPECT_TRUE(text.contains(QStringLiteral("TAVR"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("54415652"))) << text.toStdString();
}

TEST(ProgramReplyJoins, ATagOperationValueBeyond16BitsKeepsTheDefaultAndIsTraced)
{
    // 70000 is above 65535, the largest 16-bit value, while 3 fits. One bad value must not cost
    // the other.
    ProgramRig rig(readerWithTags(0x2026, 0), LinkKind::TcpServer,
                   QStringLiteral("[ReadSettings]\nBlockNumber=70000\nBlockCount=3\n"),
                   QStringLiteral("joins tag op range"), nullptr, QStringLiteral("-debugoutput"));
    rig.start();
    ASSERT_TRUE(rig.waitFor([&] { return !rig.versionLine().isEmpty(); }));
    EXPECT_TRUE(rig.traced.contains("[ReadSettings/BlockNumber] is no 16-bit number"))
        << rig.traced.constData();
    rig.window->commands().menus().action(QStringLiteral("mnuread"))->trigger();
    QPointer<frmRead> read = shownWindow<frmRead>();
    ASSERT_TRUE(read);
    // The default first block; the count that fits is taken.
    EXPECT_EQ(read->cbBlockRead->currentIndex(), 0);
    // Index 2 is the third choice, a count of 3.
    EXPECT_EQ(read->cbNumBlocks->currentIndex(), 2);
    read->close();
}

TEST(ProgramReplyJoins, TheStoredOtherTagsSettingTicksTheOptionsPopup)
{
    JoinRig rig(readerWithTags(0x2026, 0), QStringLiteral("[Options]\nShowMiscTagsButton=-1\n"),
                QStringLiteral("joins misc tags"));
    auto *w = dynamic_cast<frmReaderSettings *>(rig.app->readerConfiguration.view());
    ASSERT_NE(w, nullptr);
    w->cmdRequest->click();
    ASSERT_TRUE(rig.waitFor([&] { return w->isVisible(); }));
    EXPECT_TRUE(w->chkTag[7]->isVisible());

    // Shift and Ctrl with the right click over the tags: the Options popup.
    const QPoint at = w->frameTags->mapTo(w, w->frameTags->rect().center());
    // Sent directly to the window, the event carries its modifiers itself, so no keys need to be
    // pressed. It needs the same point twice, in window and in screen coordinates.
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, w->mapToGlobal(at),
                            Qt::ShiftModifier | Qt::ControlModifier);
    QApplication::sendEvent(w, &click);
    EXPECT_TRUE(w->mnuOptions->isVisible());
    EXPECT_TRUE(w->mnuAllowMiscTagsButton->isChecked());
    // Closed by hand, so that the popup does not stay open into the next test.
    w->mnuOptions->close();
}

TEST(ProgramReplyJoins, TheToolbarsStelvaneButtonStartsItForTheDemoReader)
{
    // The configuration program as a stand-in, in a folder of its own.
    const QString folder = testsupport::freshDir(QStringLiteral("joins toolbar stelvane program"));
    const QString program = folder + QStringLiteral("/stelvane");
    ASSERT_TRUE(QFile::copy(QStringLiteral(STANDIN_PATH), program));
    const QString argvFile = folder + QStringLiteral("/argv.txt");
    // Set before the program is started, because a child process takes its environment from its
    // parent at the start.
    ScopedEnv out("STANDIN_OUT", argvFile.toUtf8());
    const quint16 bridge = testsupport::unusedPort();
    // The reader scripts/run.sh simulates.
    JoinRig rig(readerWithTags(0x2026, 0),
                QStringLiteral("[Stelvane]\nShowStartMessage=0\nTransportALL=1\nTransportPort=%1\n")
                    .arg(bridge),
                QStringLiteral("joins toolbar stelvane"));
    rig.app->stelvanePath = program;
    rig.app->stelvaneAvailable = true;
    // Path and availability were changed behind the finished window's back, so menus and buttons
    // are brought up to date before they are examined.
    rig.window->commands().applyMenuVisibility();
    rig.window->commands().updateUiState();

    // The Reader menu's item is disabled for this reader; the toolbar's
    // button is the way there.
    EXPECT_FALSE(rig.action("mnuReaderStartStelvane")->isEnabled());
    QAction *button = rig.window->commands().toolbar().button(QStringLiteral("stelvane"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    ASSERT_TRUE(button->isEnabled());
    const size_t from = framesHeard(*rig.sim);
    button->trigger();

    QFile argv(argvFile);
    ASSERT_TRUE(argv.open(QIODevice::ReadOnly))
        << rig.boxes.join('\n').toStdString() << " | "
        << rig.window->userCommands().lastStelvaneCommandLine().toStdString();
    const QStringList lines =
        QString::fromUtf8(argv.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines.contains(QStringLiteral("-autostart")));
    // The program reached the reader through the bridge.
    EXPECT_GT(framesHeard(*rig.sim), from);
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("reply fb113f02")))
        << lines.last().toStdString();
}

} // namespace
