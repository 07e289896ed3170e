// The windows' joins in the program as main() builds it, against the
// simulator: the shared context popup of the data window and the big
// counter, keys pressed in the tag capture windows, the error box while the
// bus window scans, the reply clock in ASCII mode.

#include "JoinRig.h"
#include "PopupModel.h"
#include "ReachRig.h"
#include "SteppingClock.h"
#include "frmBigCounter.h"
#include "frmData.h"
#include "frmErrorBox.h"
#include "frmPutTagsIntoAbox.h"
#include "frmTagBox.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <ostream>
#include <tuple>

namespace {

using namespace kelvosim;
using namespace joins;

// A right click where the window takes it; returns the menu that opened.
QMenu *rightClick(JoinRig &rig, QWidget *target)
{
    const QPoint at(4, 4);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
    return rig.window->commands().menus().menu(QStringLiteral("mnuPopUp"));
}

// The shown entries, " | " between them.
std::string shownItems(QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions())
        if (a->isVisible() && !a->isSeparator())
            out << a->text();
    return out.join(QStringLiteral(" | ")).toStdString();
}

TEST(ProgramWindowJoins, DataWindowPopupOffersTheLogEntriesAndTheyWork)
{
    const QString dir = testsupport::freshDir(QStringLiteral("joins data popup"));
    const QString logFile = dir + QStringLiteral("/auto.txt");
    JoinRig rig(readerWithTags(0x2026, 1),
                logIni(logFile, 0) + QStringLiteral("[Options]\nShowLogSuccess=0\n"),
                QStringLiteral("joins data popup"));
    auto *data = rig.window->findChild<frmData *>();
    ASSERT_NE(data, nullptr);
    QWidget *list = data->List1()->viewport();

    QMenu *menu = rightClick(rig, list);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(shownItems(menu),
              "Clear window | &Font... | &Copy to clipboard | Write to Logfile... | AutoLog");
    QAction *write = rig.action("mnuWriteToLogFile");
    QAction *autoLog = rig.action("mnuAutoLog");
    // An empty list: nothing to write.
    EXPECT_FALSE(write->isEnabled());
    EXPECT_TRUE(autoLog->isEnabled());
    EXPECT_FALSE(autoLog->isChecked());
    menu->hide();

    autoLog->trigger();
    EXPECT_TRUE(rig.app->autoLog.autoLogOn);
    rig.action("mnuInventory")->trigger();
    ASSERT_TRUE(rig.waitFor([&] { return rig.app->views.data.count() == 1; }));

    menu = rightClick(rig, list);
    EXPECT_TRUE(write->isEnabled());
    EXPECT_TRUE(autoLog->isChecked());
    menu->hide();

    // "Write to Logfile..." asks for a comment, then writes it with the
    // window's lines.
    QString asked;
    QTimer::singleShot(0, rig.window, [&] {
        if (auto *input = qobject_cast<QInputDialog *>(QApplication::activeModalWidget())) {
            asked = input->windowTitle();
            input->setTextValue(QStringLiteral("popup entry"));
            input->accept();
        }
    });
    write->trigger();
    EXPECT_EQ(asked, QStringLiteral("write logfile entry"));
    const QString logged = JoinRig::readAll(logFile);
    EXPECT_TRUE(logged.contains(QStringLiteral("popup entry"))) << logged.toStdString();

    // "Clear window" empties the data window it was opened for.
    rightClick(rig, list)->hide();
    rig.action("mnuPopClear")->trigger();
    EXPECT_EQ(rig.app->views.data.count(), 0);
}

TEST(ProgramWindowJoins, BigCounterPopupOffersFontHideAndTotalReads)
{
    JoinRig rig(readerWithTags(0x2026, 0), QStringLiteral("[DataWindow]\nBigCounter=-1\n"),
                QStringLiteral("joins counter popup"));
    QPointer<frmBigCounter> counter = rig.window->findChild<frmBigCounter *>();
    ASSERT_NE(counter, nullptr);
    // The count, where the right click goes.
    QLabel *label = nullptr;
    for (QLabel *l : counter->findChildren<QLabel *>())
        if (l->contextMenuPolicy() == Qt::CustomContextMenu)
            label = l;
    ASSERT_NE(label, nullptr);

    QMenu *menu = rightClick(rig, label);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(shownItems(menu), "&Font... | &Hide Big Counter Window | Show Total Number Of Reads");
    for (const char *name : {"mnuPopFont", "mnuHideBigCounterWindow", "mnuShowTotalReads"})
        EXPECT_TRUE(rig.action(name)->isEnabled()) << name;
    const bool totals = rig.app->views.bigCounter.showNumReads;
    EXPECT_EQ(rig.action("mnuShowTotalReads")->isChecked(), totals);
    menu->hide();

    rig.action("mnuShowTotalReads")->trigger();
    EXPECT_NE(rig.app->views.bigCounter.showNumReads, totals);
    EXPECT_EQ(rig.app->iniFile.GetNumber("BigCounter", "ShowNumReads", 99), totals ? 0 : -1);

    rightClick(rig, label)->hide();
    rig.action("mnuHideBigCounterWindow")->trigger();
    EXPECT_FALSE(counter);
    EXPECT_FALSE(rig.action("mnuBigCounter")->isChecked());
    EXPECT_EQ(rig.app->iniFile.GetNumber("DataWindow", "BigCounter", 99), 0);
}

TEST(ProgramWindowJoins, KeysInTheTagCaptureWindowsReachTheProgramShortcuts)
{
    JoinRig rig(readerWithTags(0x2026, 1), QString(), QStringLiteral("joins capture keys"));
    rig.action("mnuPutTagsIntoAbox")->trigger();
    QPointer<frmPutTagsIntoAbox> control = rig.window->findChild<frmPutTagsIntoAbox *>();
    ASSERT_NE(control, nullptr);
    QPointer<frmTagBox> boxA = control->box(0);
    ASSERT_NE(boxA, nullptr);

    auto fillWindows = [&] {
        rig.action("mnuInventory")->trigger();
        return rig.waitFor([&] {
            return rig.app->views.data.count() > 0 && rig.app->views.monitorBuffer.length() > 0;
        });
    };
    // F7 clears the data and monitor windows, from the control window, from
    // one of its controls and from a box.
    for (QWidget *target :
         {static_cast<QWidget *>(control.data()), static_cast<QWidget *>(control->boxButton(1)),
          static_cast<QWidget *>(boxA.data())}) {
        SCOPED_TRACE(target->metaObject()->className());
        ASSERT_TRUE(fillWindows());
        QTest::keyClick(target, Qt::Key_F7);
        EXPECT_EQ(rig.app->views.data.count(), 0);
        EXPECT_EQ(rig.app->views.monitorBuffer.length(), 0);
    }
    // Alt+L from a box switches AutoLog.
    QTest::keyClick(boxA, Qt::Key_L, Qt::AltModifier);
    EXPECT_TRUE(rig.app->autoLog.autoLogOn);
}

// Shows of the error box; each is answered at once.
class ErrorBoxWatch : public QObject
{
public:
    explicit ErrorBoxWatch(std::function<bool()> scanning)
        : m_scanning(std::move(scanning))
    {
        qApp->installEventFilter(this);
    }
    ~ErrorBoxWatch() override { qApp->removeEventFilter(this); }

    int shown = 0;
    int shownWhileScanning = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (auto *box = qobject_cast<frmErrorBox *>(watched)) {
                ++shown;
                if (m_scanning())
                    ++shownWhileScanning;
                QTimer::singleShot(0, box, &QDialog::reject);
            }
        return false;
    }

private:
    std::function<bool()> m_scanning;
};

TEST(ProgramWindowJoins, NoErrorBoxWhileTheBusWindowScans)
{
    // The reader answers every version request with an error.
    DeviceConfig d = readerWithTags(0x2026, 0);
    d.commandErrors.insert(2, 0x35);
    // The scan's reply windows run on a stepping clock: they end on the
    // answer or on real silence, however loaded the machine is.
    SteppingClock clock(1);
    ProgramRig rig(d, LinkKind::TcpServer, QString(), QStringLiteral("joins scan errors"), &clock);
    rig.start();
    ASSERT_TRUE(rig.waitFor([&] { return rig.app->connection.state.connectionOpen; }));
    DeviceDetection &detection = rig.app->busDevices.detection;
    ErrorBoxWatch boxes([&] { return detection.detectionRunning(); });
    // "Show Error Box" acts at once.
    rig.window->commands().menus().action(QStringLiteral("mnuShowErrorBox"))->trigger();
    ASSERT_TRUE(rig.app->views.statusSettings.showErrorBox);

    QString statusAtEnd;
    QObject::connect(&detection, &DeviceDetection::rowsChanged,
                     [&] { statusAtEnd = rig.app->views.statusLine.text(); });
    rig.app->views.statusLine.showAck(QString(), ReaderStatusLine::NoSound);
    detection.detect(0x3F, 0x3F, 1);
    EXPECT_FALSE(detection.detectionRunning());
    // The error was reported on the status line, without a box.
    EXPECT_FALSE(statusAtEnd.isEmpty());
    EXPECT_EQ(boxes.shownWhileScanning, 0);
    EXPECT_EQ(boxes.shown, 0);

    // Once the scan is over the same error opens the box.
    rig.window->commands().menus().action(QStringLiteral("mnuVersion"))->trigger();
    EXPECT_TRUE(rig.waitFor([&] { return boxes.shown == 1; })) << boxes.shown;
}

TEST(ProgramWindowJoins, AsciiRepliesRestartTheReplyClockWhenTimesAreShown)
{
    // The clock moves only when the test moves it.
    SteppingClock clock(0);
    ProgramRig rig(readerWithTags(0x2026, 0), LinkKind::Pty,
                   QStringLiteral("[Options]\nKelvo=0\nShowTimeInMonitor=-1\n"),
                   QStringLiteral("joins ascii clock"), &clock);
    rig.start();
    ASSERT_TRUE(rig.waitFor([&] { return rig.app->connection.state.connectionOpen; }));
    ASSERT_FALSE(rig.app->connection.state.busMode);
    ASSERT_TRUE(rig.waitFor([&] { return !rig.versionLine().isEmpty(); }));

    // A second line 40 ms after the version reply is timed from that reply.
    clock.advance(40);
    rig.app->asciiReplies.assembleAsciiFrame(QByteArrayLiteral("\x02Q2\r\n"));
    EXPECT_EQ(rig.app->readerState.lastReplyTime, 40);
}

} // namespace

namespace reach {

// How an item is reached: a menu item, a toolbar button or a single key.
enum class Way { Menu, Button, Key };

struct SendsFrame
{
    Way way;
    const char *name; // the item's or button's name, or the key's text
};

} // namespace reach

// Every built reader item, the reader buttons the toolbar shows by default
// and the command keys send their frame to the reader.
TEST(ProgramWindowJoins, ReaderItemsButtonsAndKeysReachTheReader)
{
    using reach::Way;
    const reach::SendsFrame table[] = {
        {Way::Menu, "mnuSoftTriggerOn"},
        {Way::Menu, "mnuSoftTriggerOff"},
        {Way::Menu, "mnuVersion"},
        {Way::Menu, "mnuDiagnostics"},
        {Way::Menu, "mnuResetStatus"},
        {Way::Menu, "mnuInventory"},
        {Way::Menu, "mnuRfOn"},
        {Way::Menu, "mnuRfOff"},
        {Way::Menu, "mnuRfReset"},
        {Way::Menu, "mnuGoodReadOn"},
        {Way::Menu, "mnuGoodReadOff"},
        {Way::Menu, "mnuPollCommand"},
        {Way::Button, "triggeron"},
        {Way::Button, "triggeroff"},
        {Way::Button, "version"},
        {Way::Button, "rfon"},
        {Way::Button, "rfoff"},
        {Way::Key, "V"},
        {Way::Key, "I"},
        {Way::Key, "+"},
        {Way::Key, "-"},
        {Way::Key, "D"},
    };
    reach::ReachRig r(readerWithTags(0x2026, 1), QString(), QStringLiteral("joins reach frames"));
    JoinRig &rig = r.rig;
    for (const reach::SendsFrame &row : table) {
        SCOPED_TRACE(row.name);
        // A frame of an earlier row still on its way does not count.
        r.settle();
        const qsizetype written = r.writtenWhile([&] {
            switch (row.way) {
            case Way::Menu: {
                QAction *a = rig.action(row.name);
                ASSERT_NE(a, nullptr);
                EXPECT_TRUE(a->isEnabled());
                a->trigger();
                break;
            }
            case Way::Button: {
                QAction *b = rig.window->commands().toolbar().button(QLatin1String(row.name));
                ASSERT_NE(b, nullptr);
                EXPECT_TRUE(b->isEnabled()) << row.name;
                b->trigger();
                break;
            }
            case Way::Key: {
                // Where the operator's key goes: the focus widget.
                QWidget *focus = QApplication::focusWidget();
                QTest::keyClicks(focus && rig.window->isAncestorOf(focus) ? focus : rig.window,
                                 QLatin1String(row.name));
                break;
            }
            }
        });
        EXPECT_GT(written, 0);
        EXPECT_TRUE(r.waitFor([&] { return r.settled(); }));
    }
}

namespace sweep {

// What an operator can see change: the windows shown with their captions
// and places, the settings file, the boxes, the clipboard and the data
// window's lines. Not the menu ticks: a ticked item ticks itself.
QStringList snapshot(JoinRig &rig)
{
    QStringList out;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            out << QStringLiteral("top %1 %2 %3")
                       .arg(QLatin1String(w->metaObject()->className()), w->windowTitle())
                       .arg(QVariant(w->geometry()).toString());
    }
    for (QMdiSubWindow *s : rig.window->mdiArea()->subWindowList()) {
        out << QStringLiteral("mdi %1 %2 %3 %4x%5")
                   .arg(s->windowTitle())
                   .arg(s->isVisible())
                   .arg(QVariant(s->pos()).toString())
                   .arg(s->width())
                   .arg(s->height());
    }
    out << QStringLiteral("ini ") + JoinRig::readAll(rig.app->iniFile.resolvedPath());
    out << QStringLiteral("boxes %1").arg(rig.boxes.size());
    out << QStringLiteral("clipboard ") + QGuiApplication::clipboard()->text();
    out << QStringLiteral("lines %1").arg(rig.app->views.data.count());
    // The serial numbers the tag dialogs offer.
    out << QStringLiteral("serial numbers %1")
               .arg(rig.app->serialNumberLists.lbSerialNumbers.size());
    // The texts the windows inside the main window show (the big counter's
    // figures among them).
    for (QMdiSubWindow *s : rig.window->mdiArea()->subWindowList()) {
        for (QLabel *label : s->findChildren<QLabel *>())
            out << QStringLiteral("label ") + label->text();
    }
    return out;
}

// Whether the operator can get at an item: every menu that holds it shows
// in its own menu. A hidden submenu hides its items.
bool reachable(QAction *a)
{
    if (!a->isEnabled() || !a->isVisible())
        return false;
    for (QObject *o : a->associatedObjects()) {
        auto *menu = qobject_cast<QMenu *>(o);
        if (menu && !reachable(menu->menuAction()))
            return false;
    }
    return true;
}

} // namespace sweep

namespace sweep {

// Triggers every enabled menu item of the started program, those that need
// something to act on after the items that make it, and names the ones
// after which nothing changed. Bytes count for the item that wrote them
// while it ran; before each item the reader has heard every byte written
// so far, so a frame still on its way, or one a timer of an earlier item
// writes, is not taken for the next item's.
// The menu an item is in at the top: a menu of the menu bar, or a popup.
QMenu *topMenuOf(QAction *a)
{
    QMenu *top = nullptr;
    for (QObject *o : a->associatedObjects()) {
        if (auto *menu = qobject_cast<QMenu *>(o)) {
            QMenu *up = topMenuOf(menu->menuAction());
            top = up ? up : menu;
        }
    }
    return top;
}

bool inMenuBar(QMenu *menu)
{
    const auto objects = menu->menuAction()->associatedObjects();
    return std::any_of(objects.cbegin(), objects.cend(),
                       [](QObject *o) { return qobject_cast<QMenuBar *>(o) != nullptr; });
}

// Which items of the menus one sweep tries (besides the items that make
// what others act on, which every sweep tries first).
using ItemFilter = std::function<bool(QAction *)>;

QStringList idleItems(reach::ReachRig &r, int &tried, const QStringList &inert,
                      const std::function<void()> &fillDataWindow, const ItemFilter &inSweep)
{
    JoinRig &rig = r.rig;
    // Items that start another program (what the desktop is asked to open
    // is noted by the rig and counts).
    const QStringList outside = {"mnuReaderStartStelvane",
                                 // A tick that acts on the next run of the user commands.
                                 "mnuStressTest"};
    const QStringList first = {"mnuInventory", "mnuMonitor", "mnuBigCounter",
                               "mnuReaderStatusWindow"};
    MainCommands &commands = rig.window->commands();
    QStringList order = first;
    QStringList rest;
    const auto &actions = commands.menus().actions();
    for (auto it = actions.cbegin(); it != actions.cend(); ++it) {
        QAction *a = it.value();
        if (a && !a->menu() && !a->isSeparator() && a->property("tavroCommand").toBool() &&
            !first.contains(it.key()) && !outside.contains(it.key()) && !inert.contains(it.key()) &&
            inSweep(a))
            rest << it.key();
    }
    rest.sort();
    order += rest;

    QStringList idle;
    tried = 0;
    for (const QString &name : std::as_const(order)) {
        QAction *a = commands.menus().action(name);
        if (!a || !reachable(a) || !commands.commands.available(name))
            continue;
        ++tried;
        // Items that act on the data window's lines find some.
        if (rig.app->views.data.count() == 0) {
            fillDataWindow();
            EXPECT_TRUE(r.waitFor([&] { return rig.app->views.data.count() > 0; }))
                << name.toStdString();
        }
        // The big counter's popup opens on a shown big counter.
        if (name == QLatin1String("mnuShowTotalReads") &&
            !rig.window->findChild<frmBigCounter *>()) {
            commands.menus().action(QStringLiteral("mnuBigCounter"))->trigger();
            EXPECT_NE(rig.window->findChild<frmBigCounter *>(), nullptr);
        }
        // The shared popup's items act on the window it was opened on.
        rig.app->popUpContext = name == QLatin1String("mnuShowTotalReads")
                                    ? PopupModel::ContextBigCounter
                                    : PopupModel::ContextDataWindow;
        // A copy shows, whatever it copies.
        QGuiApplication::clipboard()->setText(QStringLiteral("before ") + name);
        // Whatever earlier items wrote has arrived.
        r.settle();
        // Arranging shows on windows out of their places (moved once nothing
        // else moves them: a window shown by an earlier item is arranged when
        // it settles).
        if (name == QLatin1String("mnuVertical"))
            for (QMdiSubWindow *sub : rig.window->mdiArea()->subWindowList())
                sub->setGeometry(1, 1, 120, 90);
        const QStringList before = snapshot(rig);
        const qsizetype modalsBefore = r.modals.shown.size();
        const qsizetype openedBefore = r.opened.size();
        const bool wrote = r.writtenWhile([a] { a->trigger(); }) > 0;
        const bool acted = r.waitFor(
            [&] {
                return r.modals.shown.size() != modalsBefore || r.opened.size() != openedBefore ||
                       (wrote && r.settled()) || snapshot(rig) != before;
            },
            2000);
        if (!acted)
            idle << name;
    }
    return idle;
}

} // namespace sweep

// Every enabled item of the menus does something an operator can see: a
// frame reaches the reader, a window or dialog shows or goes, a tick or a
// setting changes, a box or the clipboard speaks. An item that compiles and
// does nothing fails here. One sweep for each kind of reader and protocol,
// since each enables other items, and for each part of the menus: the View
// menu, the menu bar's other menus, the popups (every item is in one part).
enum class SweepPart { View, OtherMenus, Popups };
constexpr int SweepParts = 3;

struct SweepKind
{
    const char *name;
    quint16 deviceType;
    const char *ini;
    LinkKind link;
    int least[SweepParts]; // items at least enabled in each part
    // Items that by design do nothing for this kind.
    QStringList inert;
};

const char *const sweepPartNames[SweepParts] = {"View", "OtherMenus", "Popups"};

void PrintTo(const SweepKind &kind, std::ostream *os)
{
    *os << kind.name;
}
void PrintTo(SweepPart part, std::ostream *os)
{
    *os << sweepPartNames[int(part)];
}

bool inSweepPart(SweepPart part, QAction *a)
{
    QMenu *top = sweep::topMenuOf(a);
    const bool bar = top && sweep::inMenuBar(top);
    switch (part) {
    case SweepPart::View:
        return bar && top->objectName() == QLatin1String("mnuView");
    case SweepPart::OtherMenus:
        return bar && top->objectName() != QLatin1String("mnuView");
    case SweepPart::Popups:
        return !bar;
    }
    return false;
}

class ProgramWindowJoinsSweep : public testing::TestWithParam<std::tuple<SweepKind, SweepPart>>
{};

TEST_P(ProgramWindowJoinsSweep, EveryEnabledMenuItemHasAnEffect)
{
    const SweepKind &kind = std::get<0>(GetParam());
    const SweepPart part = std::get<1>(GetParam());
    const QString dir = testsupport::freshDir(QStringLiteral("joins sweep"));
    reach::ReachRig r(readerWithTags(kind.deviceType, 2),
                      QLatin1String(kind.ini) + logIni(dir + QStringLiteral("/auto.txt"), 0),
                      QStringLiteral("joins sweep"), kind.link);
    JoinRig &rig = r.rig;
    // What puts a line into the data window.
    const auto fill = [&] {
        if (rig.app->connection.state.busMode)
            rig.app->commandSender.sendBusCommand(0x82, {0x00});
        else
            rig.app->commandSender.sendAsciiCommand(QStringLiteral("L00"));
    };
    int tried = 0;
    const QStringList idle = sweep::idleItems(r, tried, kind.inert, fill,
                                              [part](QAction *a) { return inSweepPart(part, a); });
    EXPECT_GE(tried, kind.least[int(part)]);
    EXPECT_TRUE(idle.isEmpty()) << idle.join(QStringLiteral(", ")).toStdString();
}

const SweepKind sweepKinds[] = {
    {"HfBusReader", 0x2026, "", LinkKind::TcpServer, {20, 28, 15}, {}},
    {"UhfBusReader", 0x2063, "", LinkKind::TcpServer, {20, 30, 15}, {}},
    // The free-channel request has no ASCII form.
    {"AsciiReader",
     0x2026,
     "[Options]\nKelvo=0\n",
     LinkKind::Pty,
     {15, 25, 15},
     {QStringLiteral("mnuHfDiagnostics")}},
};

std::string sweepName(const testing::TestParamInfo<std::tuple<SweepKind, SweepPart>> &info)
{
    return std::string(std::get<0>(info.param).name) + '_' +
           sweepPartNames[int(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(EveryKind, ProgramWindowJoinsSweep,
                         testing::Combine(testing::ValuesIn(sweepKinds),
                                          testing::Values(SweepPart::View, SweepPart::OtherMenus,
                                                          SweepPart::Popups)),
                         sweepName);

// The built View and Special Functions items open their windows.
TEST(ProgramWindowJoins, WindowItemsOpenTheirWindows)
{
    JoinRig rig(readerWithTags(0x2026, 0), QString(), QStringLiteral("joins reach windows"));
    struct Row
    {
        const char *item;
        std::function<bool()> open;
    };
    const Row table[] = {
        {"mnuPutTagsIntoAbox",
         [&] {
             auto *w = rig.window->findChild<frmPutTagsIntoAbox *>();
             return w && w->isVisible();
         }},
        {"mnuBigCounter", [&] { return rig.window->findChild<frmBigCounter *>() != nullptr; }},
        {"mnuMonitor", [&] { return rig.app->settings.showMonitor; }},
    };
    for (const Row &row : table) {
        SCOPED_TRACE(row.item);
        const bool was = row.open();
        rig.action(row.item)->trigger();
        EXPECT_NE(row.open(), was);
    }
}
