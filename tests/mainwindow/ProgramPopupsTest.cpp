// Every popup menu of the main window and its windows, reached as the
// operator reaches it (the click or key that opens it), in the program as
// main() builds it against the simulator: each popup offers its entries, and
// each entry, chosen, has its effect.

#include "BusWindowLogic.h"
#include "CIniFile.h"
#include "MainCommands.h"
#include "MainToolbar.h"
#include "ReachRig.h"
#include "RoutingPanel.h"
#include "UhfSimReader.h"
#include "frmBigCounter.h"
#include "frmData.h"
#include "frmDiagnostics.h"
#include "frmMonitor.h"
#include "frmPolling.h"
#include "frmPutTagsIntoAbox.h"
#include "frmReaderSettings.h"
#include "frmWriteEPCgen2.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTextEdit>
#include <QTreeWidget>

#include <memory>
#include <optional>

namespace {

using namespace kelvosim;
using namespace joins;
using reach::ReachRig;

// A right click where the window takes it as a context menu request.
void contextClick(QWidget *target, QPoint at = QPoint(4, 4))
{
    // The event can live on the stack because sendEvent delivers it before returning and does not
    // take ownership. It carries the position twice, in the target's coordinates and in the
    // screen's, as a real request does.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
}

// A right click with the mouse (press and release).
void rightClick(QWidget *target, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                QPoint at = QPoint(2, 2))
{
    // QTest delivers just the press and the release; no context menu request follows from them.
    // Widgets that wait for that request need contextClick instead.
    QTest::mouseClick(target, Qt::RightButton, modifiers, at);
}

// Held during the right click that opens the option popups. On the version label it decides
// between two popups: with it the options, without it the copy entries.
constexpr Qt::KeyboardModifiers ShiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;

QString clipboardText()
{
    return QGuiApplication::clipboard()->text();
}

// One line of a popup and how to prove that choosing it worked. `before` and `ticked` may be
// empty, but `effect` must be set because it is polled without a test.
struct Entry
{
    QString text;
    // Runs before the popup opens for this entry.
    std::function<void()> before;
    // The effect, waited for after the entry was chosen.
    std::function<bool()> effect;
    // The tick the entry must show when the popup opens (none: not looked at).
    std::function<bool()> ticked;
};

// `open` runs once to read the popup and once more for each entry, so it must be repeatable: five
// entries mean six openings. `prepare` has to bring back whatever an entry cleared or hid, and may
// be empty if nothing is needed.
struct Popup
{
    const char *name;
    // What the popup needs (its window shown, lines to act on); runs before
    // every opening.
    std::function<void()> prepare;
    // The operator's click or key.
    std::function<void()> open;
    // Every entry the popup shows, in order, each with its effect.
    std::vector<Entry> entries;
};

// Builds the entries that recur across popups. The closures it returns keep a pointer to this
// table, so it must outlive the popups made from it and the run over them.
class PopupTable
{
public:
    explicit PopupTable(ReachRig &r)
        : m_r(r)
    {}

    int iniNumber(const char *section, const char *key) const
    {
        // The default of 99 is neither 0 nor -1, the two values an option is written as, so a key
        // that was not written cannot pass for either.
        return m_r.rig.app->iniFile.GetNumber(QLatin1String(section), QLatin1String(key), 99);
    }

    // An entry that inverts an option, writes its key and hands the new value
    // to the part of the program that acts on it (`acting`).
    Entry toggle(const char *text, std::function<bool()> acting, const char *section,
                 const char *key) const
    {
        // The old value is read in `before`, at each choosing, not when the table is built, since
        // another entry may have changed the option by then. The shared_ptr lets both closures see
        // it after this call has returned.
        auto was = std::make_shared<bool>(false);
        return {QLatin1String(text), [was, acting] { *was = acting(); },
                [this, was, acting, section, key] {
                    // Both the running program and the file must have changed. An option that was
                    // on must now be off with 0 in the file; one that was off must be on with -1.
                    return acting() == !*was && iniNumber(section, key) == (*was ? 0 : -1);
                },
                acting};
    }

    // An entry that shows a modal dialog of the class named.
    Entry dialog(const char *text, const char *dialogClass) const
    {
        // Holds how many dialogs had been shown when the entry was about to be chosen. The font
        // dialog comes up from several popups, so its name alone would not prove a new one.
        auto before = std::make_shared<qsizetype>(0);
        return {QLatin1String(text),
                [this, before] { *before = m_r.modals.shown.size(); },
                [this, before, dialogClass] {
                    return m_r.modals.shown.size() > *before &&
                           m_r.modals.shown.last() == QLatin1String(dialogClass);
                },
                {}};
    }

private:
    // Borrowed from the test, which must keep the rig alive as long as the table.
    ReachRig &m_r;
};

// Opens each popup as the operator does and checks that it shows its
// entries in order; then chooses each entry and waits for its effect.
void runPopups(ReachRig &r, const std::vector<Popup> &popups)
{
    for (const Popup &popup : popups) {
        SCOPED_TRACE(popup.name);
        if (popup.prepare)
            popup.prepare();
        // The first opening is also made at rest, since preparing may have sent the reader a
        // command whose reply would still change the window.
        r.settle();
        // With no entry named, this opening just collects what the popup shows; nothing is chosen
        // and no effect is expected.
        const auto look = r.choose(popup.open);
        // An assertion leaves the whole function, so a popup that does not open also ends the run
        // for the popups after it.
        ASSERT_TRUE(look->done) << "no popup opened";
        QStringList expected;
        for (const Entry &e : popup.entries)
            expected << e.text;
        // Joined into one string, so that a missing, additional or moved entry fails a single
        // comparison that prints both lists in full.
        EXPECT_EQ(look->entries.join(QStringLiteral(" | ")).toStdString(),
                  expected.join(QStringLiteral(" | ")).toStdString());
        // The popup is prepared and opened anew for every entry, because the one before may have
        // emptied the window, hidden it or changed the selection.
        for (const Entry &e : popup.entries) {
            SCOPED_TRACE(e.text.toStdString());
            if (popup.prepare)
                popup.prepare();
            // What the preparing asked of the reader has come back.
            r.settle();
            // Runs after the settling, so that the counts, cleared clipboard or selection it sets
            // up are not disturbed by a late reply.
            if (e.before)
                e.before();
            // Read before the popup opens, because choosing the entry may invert the very option
            // the tick shows. An empty optional means the tick is not looked at, which differs
            // from false, where the entry must be unticked.
            const std::optional<bool> tick =
                e.ticked ? std::optional<bool>(e.ticked()) : std::nullopt;
            const auto chosen = r.choose(popup.open, e.text);
            ASSERT_TRUE(chosen->done);
            EXPECT_TRUE(chosen->found);
            EXPECT_TRUE(chosen->enabled);
            if (tick) {
                EXPECT_EQ(chosen->checked, *tick);
            }
            // Polled, since an entry may act through the reader or a window that closes later. A
            // failure is recorded and the next entry still gets its turn.
            EXPECT_TRUE(r.waitFor(e.effect));
            r.settle();
        }
    }
}

TEST(ProgramPopups, EveryPopupEntryIsReachedAndHasItsEffect)
{
    const QString dir = testsupport::freshDir(QStringLiteral("reach popups files"));
    const QString logFile = dir + QStringLiteral("/auto.txt");
    // The settings give the popups something to work on: the big counter is shown from the start,
    // and the two addresses, 63 and 33, are the 3F and 21 that the destination label's popup
    // offers in hex.
    ReachRig r(readerWithTags(0x2026, 2),
               logIni(logFile, 0) +
                   QStringLiteral("[DataWindow]\nBigCounter=-1\n[Kelvo]\ndst=63\ndst2=33\n"
                                  "[Options]\nShowLogSuccess=0\n"),
               QStringLiteral("reach popups"));
    TavroApp &app = *r.rig.app;
    MDIForm1 &window = *r.rig.window;
    PopupTable t(r);
    auto label = [&](const char *name) { return window.findChild<QLabel *>(QLatin1String(name)); };
    auto trigger = [&](const char *item) {
        // A failed assertion in a lambda leaves just the lambda. The failure is recorded, but the
        // caller goes on to its own checks.
        QAction *a = r.action(item);
        ASSERT_NE(a, nullptr) << item;
        a->trigger();
    };

    // ---- What the popups act on ------------------------------------------
    auto dataLines = [&] {
        // Lines already there are kept. After "Clear window" the list is empty, and a new
        // inventory fills it for the next entry.
        if (app.views.data.count() == 0) {
            trigger("mnuInventory");
            EXPECT_TRUE(r.waitFor([&] { return app.views.data.count() > 0; }));
        }
    };
    frmData *data = window.findChild<frmData *>();
    ASSERT_NE(data, nullptr);
    // Looked up at every use, unlike the data window, because the hide entry takes this window
    // away and showing it again may give another object.
    auto counter = [&] { return window.findChild<frmBigCounter *>(); };
    ASSERT_NE(counter(), nullptr);
    // The count, where the right click goes.
    auto counterText = [&] {
        QLabel *text = nullptr;
        // The label is recognised by its context menu policy, the property that makes it answer a
        // right click. If several had it, the last one found would be used.
        for (QLabel *l : counter()->findChildren<QLabel *>())
            if (l->contextMenuPolicy() == Qt::CustomContextMenu)
                text = l;
        return text;
    };
    ASSERT_NE(counterText(), nullptr);
    auto monitor = [&] { return window.findChild<frmMonitor *>(); };
    auto monitorLines = [&] {
        // The menu item is triggered just when the setting says the window is hidden; triggering
        // it while shown could hide it.
        if (!app.settings.showMonitor)
            trigger("mnuMonitor");
        ASSERT_NE(monitor(), nullptr);
        // The copy entries compare against this buffer and need text in it, so after a clear a
        // version request is sent to refill it.
        if (app.views.monitorBuffer.length() == 0) {
            trigger("mnuVersion");
            EXPECT_TRUE(r.waitFor([&] { return app.views.monitorBuffer.length() > 0; }));
        }
    };
    auto status = [&] { return window.findChild<frmDiagnostics *>(); };
    auto statusLines = [&] {
        // The window and its text are checked separately: it may be gone after the hide entry, or
        // present but empty after the clear entry.
        if (!status())
            trigger("mnuReaderStatusWindow");
        ASSERT_NE(status(), nullptr);
        if (status()->text()->toPlainText().isEmpty()) {
            trigger("mnuDiagnostics");
            EXPECT_TRUE(r.waitFor([&] { return !status()->text()->toPlainText().isEmpty(); }));
        }
    };
    auto *router = static_cast<RoutingPanel *>(window.findChild<QWidget *>("picRouterPanel"));
    ASSERT_NE(router, nullptr);
    // A QPointer turns null by itself when the window is deleted, so the check in captureList
    // never looks at a dead object.
    QPointer<frmPutTagsIntoAbox> capture;
    auto captureList = [&] {
        if (!capture || !capture->isVisible()) {
            trigger("mnuPutTagsIntoAbox");
            capture = window.findChild<frmPutTagsIntoAbox *>();
        }
        ASSERT_NE(capture, nullptr);
        // The list is set to the same two tags before every opening. "Remove selected" leaves one
        // row, yet the entries after it count on rows 0 and 1 both being there.
        capture->setListedTags({{QStringLiteral("A1"), QString(), QString()},
                                {QStringLiteral("B2"), QString(), QString()}});
    };
    // Items are fetched by row at the moment of use, since relisting the tags may replace them.
    auto captureItem = [&](int i) { return capture->tagList()->topLevelItem(i); };
    // Needed before the table is built, because it is part of the caption of the "Copy serial #"
    // entry as well as the text expected on the clipboard.
    const QString serial = app.readerState.identity.serialNumberDec;
    ASSERT_FALSE(serial.isEmpty());

    // The closures refer to the locals above by reference, so the table is usable just inside this
    // test. Entries stand in the order the popup shows them, which the run compares.
    const std::vector<Popup> popups = {
        {"data window",
         dataLines,
         [&] { contextClick(data->List1()->viewport()); },
         {
             {QStringLiteral("Clear window"), {}, [&] { return app.views.data.count() == 0; }, {}},
             t.dialog("&Font...", "QFontDialog"),
             {QStringLiteral("&Copy to clipboard"),
              [&] {
                  // Emptied first, so that text from an earlier copy cannot satisfy the effect.
                  QGuiApplication::clipboard()->clear();
                  data->List1()->setCurrentIndex(data->List1()->model()->index(0, 0));
              },
              [&] {
                  // The test for emptiness matters: without it, a clipboard that was just cleared
                  // would equal an empty line and pass with nothing copied.
                  return !clipboardText().isEmpty() &&
                         clipboardText() == app.views.data.lineText(0);
              },
              {}},
             {QStringLiteral("Write to Logfile..."),
              {},
              [&] { return JoinRig::readAll(logFile).contains(r.modals.inputText); },
              {}},
             {QStringLiteral("AutoLog"),
              {},
              [&] {
                  return app.autoLog.autoLogOn &&
                         app.views.data.caption().contains(QStringLiteral("AutoLog : "));
              },
              [&] { return app.autoLog.autoLogOn; }},
         }},
        {"big counter",
         [&] {
             if (!counter()) {
                 trigger("mnuBigCounter");
                 ASSERT_NE(counter(), nullptr);
             }
         },
         [&] { contextClick(counterText()); },
         {
             t.dialog("&Font...", "QFontDialog"),
             {QStringLiteral("&Hide Big Counter Window"),
              {},
              [&] {
                  // Hiding must remove the window and also store 0. The entry after this one needs
                  // the counter again, which `prepare` then reopens.
                  return !window.findChild<frmBigCounter *>() &&
                         t.iniNumber("DataWindow", "BigCounter") == 0;
              },
              {}},
             t.toggle(
                 "Show Total Number Of Reads", [&] { return app.views.bigCounter.showNumReads; },
                 "BigCounter", "ShowNumReads"),
         }},
        {"monitor",
         monitorLines,
         [&] { rightClick(monitor()->txtMonitor()->viewport()); },
         {
             {QStringLiteral("Clear window"),
              {},
              [&] { return app.views.monitorBuffer.length() == 0; },
              {}},
             t.dialog("&Font...", "QFontDialog"),
             {QStringLiteral("Copy to clipboard"),
              [&] { QGuiApplication::clipboard()->clear(); },
              [&] {
                  return !clipboardText().isEmpty() &&
                         clipboardText() == app.views.monitorBuffer.text();
              },
              {}},
             {QStringLiteral("Copy to clipboard without <>"),
              [&] { QGuiApplication::clipboard()->clear(); },
              [&] {
                  // The expected text comes from the window's own removeBraces, so this proves
                  // that the entry copies the stripped buffer, not that the stripping itself is
                  // right.
                  return !clipboardText().isEmpty() &&
                         clipboardText() ==
                             frmMonitor::removeBraces(app.views.monitorBuffer.text());
              },
              {}},
             {QStringLiteral("&Hide monitor window"),
              {},
              [&] {
                  // Hiding has to reach the program's settings, the monitor's own settings, the
                  // file and the window. The window may be deleted or merely hidden; both count.
                  return !app.settings.showMonitor && !app.views.monitorSettings.showMonitor &&
                         t.iniNumber("Options", "ShowMonitor") == 0 &&
                         !(monitor() && monitor()->isVisible());
              },
              {}},
         }},
        {"reader status window",
         statusLines,
         [&] {
             // The click goes to the viewport, because in a scroll area such as QTextEdit that
             // child widget receives the mouse.
             QWidget *viewport = status()->text()->viewport();
             QTest::mouseClick(viewport, Qt::RightButton, Qt::NoModifier, QPoint(2, 2));
         },
         {
             {QStringLiteral("Clear window"),
              {},
              [&] { return status()->text()->toPlainText().isEmpty(); },
              {}},
             t.dialog("&Font...", "QFontDialog"),
             {QStringLiteral("&Copy to clipboard"),
              [&] { QGuiApplication::clipboard()->clear(); },
              [&] {
                  return !clipboardText().isEmpty() &&
                         clipboardText() == status()->text()->toPlainText();
              },
              {}},
             {QStringLiteral("&Hide Reader Status Window"),
              {},
              [&] { return !status() || !status()->isVisible(); },
              {}},
         }},
        {"status label",
         {},
         [&] { rightClick(label("lblStatus"), ShiftCtrl); },
         {
             t.toggle(
                 "Show Status in Monitor",
                 [&] { return app.views.monitorSettings.showStatusInMonitor; }, "Options",
                 "ShowStatusInMonitor"),
             t.toggle(
                 "Show Error Box", [&] { return app.views.statusSettings.showErrorBox; }, "Options",
                 "ShowErrorBox"),
             t.toggle(
                 "Show Success Box", [&] { return app.views.statusSettings.showSuccessBox; },
                 "Options", "ShowSuccessBox"),
         }},
        {"clock label",
         {},
         [&] { rightClick(label("lblUhr"), ShiftCtrl); },
         {
             t.toggle(
                 "Show Tooltip", [&] { return app.views.monitorSettings.showTooltip; }, "Monitor",
                 "ShowTooltip"),
             t.toggle(
                 "Show &Time in Monitor",
                 [&] { return app.views.monitorSettings.showTimeInMonitor; }, "Options",
                 "ShowTimeInMonitor"),
         }},
        {"version label with Shift+Ctrl",
         {},
         [&] { rightClick(label("lblVersion"), ShiftCtrl); },
         {
             t.toggle(
                 "Show tip window when version received",
                 [&] { return app.replySettings.showVersionTip; }, "Options", "ShowVersionTip"),
             t.toggle(
                 "Show serial number in version",
                 [&] { return app.replySettings.showSerialNumberInVersion; }, "Options",
                 "ShowSerialNumberInVersion"),
         }},
        {"version label",
         {},
         [&] { rightClick(label("lblVersion")); },
         {
             {QStringLiteral("Copy version info to clipboard"),
              [&] { QGuiApplication::clipboard()->clear(); },
              [&] { return !clipboardText().isEmpty() && clipboardText() == r.rig.versionLine(); },
              {}},
             {QStringLiteral("Copy serial # ") + serial,
              [&] { QGuiApplication::clipboard()->clear(); },
              [&] { return clipboardText() == serial; },
              {}},
         }},
        {"status bar with Shift+Ctrl",
         {},
         [&] { rightClick(window.statusBar(), ShiftCtrl, QPoint(1, 1)); },
         {
             t.toggle(
                 "Show user buttons", [&] { return app.settings.showShortCuts; }, "Options",
                 "ShowShortCuts"),
         }},
        {"destination label",
         {},
         [&] { rightClick(label("lblDst")); },
         {
             {QStringLiteral("3F"),
              {},
              [&] { return app.connection.dc().txDST() == 0x3F; },
              [] { return true; }},
             {QStringLiteral("21"),
              {},
              [&] {
                  // The first entry chooses 3F, the address already in use, so 3F is still the
                  // ticked one when the popup opens for 21. Choosing 21 then sets 0x21, which is
                  // 33, and the label must show it too.
                  return app.connection.dc().txDST() == 0x21 &&
                         label("lblDst")->text().contains(QStringLiteral("21"));
              },
              [] { return false; }},
         }},
        {"extras (Applications key)",
         {},
         [&] { QTest::keyClick(&window, Qt::Key_Menu); },
         {
             {QStringLiteral("Reload IniSettings"),
              [&] {
                  // The operator edited the file meanwhile.
                  CIniFile(app.iniFile.resolvedPath())
                      .WriteNumber(QStringLiteral("Options"), QStringLiteral("ShowErrorBox"),
                                   app.settings.showErrorBox ? 0 : -1);
                  // The file now holds the opposite of the running setting, so the reload has a
                  // visible change to make. Clearing the boxes ensures that the message found
                  // afterwards comes from this reload.
                  r.rig.boxes.clear();
              },
              [&] {
                  // The message alone is not enough: the part that uses the option must agree with
                  // what the file says now.
                  return r.rig.boxes.contains(QStringLiteral("IniSettings reloaded")) &&
                         app.views.statusSettings.showErrorBox ==
                             (t.iniNumber("Options", "ShowErrorBox") != 0);
              },
              {}},
             {QStringLiteral("Edit Inifile"),
              [&] { r.opened.clear(); },
              [&] {
                  return r.opened.size() == 1 &&
                         r.opened.first().toLocalFile() == app.iniFile.resolvedPath();
              },
              {}},
         }},
        {"routing panel caption",
         {},
         [&] { rightClick(router->Label2); },
         {
             t.toggle(
                 "animate panel while routing", [&] { return app.routingPanel.animateRouting(); },
                 "RouterPanel", "AnimateRouting"),
         }},
        {"tag capture list",
         captureList,
         [&] { contextClick(capture->tagList()->viewport()); },
         {
             {QStringLiteral("Remove selected"),
              [&] { captureItem(0)->setSelected(true); },
              [&] {
                  // A1 was the selected row, so one row must be left and it must be B2; the count
                  // alone would also fit the wrong row being removed.
                  return capture->tagList()->topLevelItemCount() == 1 &&
                         captureItem(0)->text(0) == QLatin1String("B2");
              },
              {}},
             {QStringLiteral("Auto&index selected"),
              [&] { captureItem(1)->setSelected(true); },
              [&] {
                  // Just the second row is selected. Its index column must be filled and the first
                  // row's must stay empty, which tells "selected" from "all".
                  return captureItem(0)->text(2).isEmpty() && !captureItem(1)->text(2).isEmpty();
              },
              {}},
             {QStringLiteral("Select all"),
              {},
              [&] { return capture->tagList()->selectedItems().size() == 2; },
              {}},
             {QStringLiteral("Invert selection"),
              [&] { captureItem(0)->setSelected(true); },
              [&] { return !captureItem(0)->isSelected() && captureItem(1)->isSelected(); },
              {}},
         }},
    };

    runPopups(r, popups);
}

// Which click opens which popup, for the popups whose entries are those of a
// menu of the menu bar (their entries are swept there).
TEST(ProgramPopups, ClicksOpenTheirPopups)
{
    ReachRig r(readerWithTags(0x2026, 0), QStringLiteral("[Kelvo]\ndst=63\ndst2=33\n"),
               QStringLiteral("reach popup clicks"));
    MDIForm1 &window = *r.rig.window;
    MainToolbar &toolbar = window.commands().toolbar();
    auto *router = static_cast<RoutingPanel *>(window.findChild<QWidget *>("picRouterPanel"));
    ASSERT_NE(router, nullptr);
    struct Row
    {
        const char *place;
        std::function<void()> open;
        const char *menu;
    };
    // Three places share mnuView. On the toolbar the position decides: the corner gives the view
    // menu, while the centre of the configuration button gives the destination popup.
    const Row rows[] = {
        {"port label", [&] { rightClick(window.findChild<QLabel *>("lblPort")); }, "mnuPortS"},
        {"toolbar", [&] { contextClick(&toolbar, QPoint(1, 1)); }, "mnuView"},
        {"toolbar's configuration button",
         [&] { contextClick(&toolbar, toolbar.configurationRect().center()); }, "mnuDstPopUp"},
        {"routing panel",
         [&] { rightClick(router, Qt::NoModifier, QPoint(1, router->height() - 2)); }, "mnuView"},
        {"reader status panel",
         [&] { rightClick(window.findChild<QWidget *>(QStringLiteral("Picture3"))); }, "mnuView"},
        {"Applications key", [&] { QTest::keyClick(&window, Qt::Key_Menu); }, "mnuPopUpExtras"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.place);
        // No entry is chosen, so a row leaves the program as it was and the rows do not depend on
        // their order.
        const auto watch = r.choose(row.open);
        EXPECT_TRUE(watch->done);
        EXPECT_EQ(watch->menuName.toStdString(), row.menu);
    }
}

// The popups of the tool windows: the bus window's speed and address
// popups, the reader settings window's file and options popups.
TEST(ProgramPopups, ToolWindowPopupsOfferTheirEntriesAndTheyWork)
{
    ReachRig r(readerWithTags(0x2026, 0), QString(), QStringLiteral("reach tool popups"));
    TavroApp &app = *r.rig.app;
    PopupTable t(r);
    QPointer<frmPolling> bus;
    auto busWindow = [&] {
        if (!bus || !bus->isVisible()) {
            r.action("mnuShowPolling")->trigger();
            // The bus window is searched for among the application's top-level widgets. The
            // QPointer then keeps it for later openings, until it is hidden or deleted.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *polling = qobject_cast<frmPolling *>(w))
                    bus = polling;
        }
        ASSERT_NE(bus, nullptr);
    };
    // The speed and the address labels, in that order.
    auto busLabel = [&](int i) {
        QList<QLabel *> labels;
        // The two labels are told from the rest by their tooltip, and from each other by their
        // order among the window's children: 0 is the speed, 1 the address.
        for (QLabel *l : bus->findChildren<QLabel *>())
            if (l->toolTip() == QLatin1String("right mouse button to change"))
                labels << l;
        // An index past the end gives a null pointer here, where operator[] would be out of range.
        return labels.value(i);
    };
    std::vector<Entry> speeds;
    // The expected entries come from the list the window's logic supplies, so a speed added there
    // is tested without a change here.
    for (const QString &caption : BusWindowLogic::speedCaptions(false)) {
        auto current = [&app, caption] {
            // The comma closes the number: with it, 9600 cannot match a longer speed that begins
            // with the same digits.
            return app.connection.dc().settings().startsWith(caption + QLatin1Char(','));
        };
        // The caption is captured by value, because the entries are used after this loop has
        // ended.
        speeds.push_back({caption,
                          {},
                          [&app, caption, current] {
                              return current() &&
                                     app.iniFile
                                         .GetString(QStringLiteral("Kelvo"),
                                                    QStringLiteral("settings"), QString())
                                         .startsWith(caption + QLatin1Char(','));
                          },
                          current});
    }
    std::vector<Entry> addresses;
    for (const QString &caption : BusWindowLogic::addressCaptions()) {
        // The caption is hex while the address is compared as a number: a caption of 21 means 33,
        // both in the connection and under the dst key.
        const int address = caption.toInt(nullptr, 16);
        addresses.push_back({caption,
                             {},
                             [&app, address] {
                                 return app.connection.dc().txDST() == address &&
                                        app.iniFile.GetNumber("Kelvo", "dst", -1) == address;
                             },
                             [&app, address] { return app.connection.dc().txDST() == address; }});
    }

    auto settingsWindow = [&] {
        // The configuration hands out its view under another type, so the cast is checked at run
        // time and gives null if the view is not this window. settingsShown asserts on it before a
        // click uses it.
        return dynamic_cast<frmReaderSettings *>(app.readerConfiguration.view());
    };
    auto settingsShown = [&] {
        frmReaderSettings *w = settingsWindow();
        ASSERT_NE(w, nullptr);
        if (!w->isVisible()) {
            // The window appears in answer to its own request button. click() also works while the
            // button is not visible, so this is a way to bring the window up.
            w->cmdRequest->click();
            ASSERT_TRUE(r.waitFor([&] { return w->isVisible(); }));
        }
    };
    auto settingsClick = [&](Qt::KeyboardModifiers modifiers, QWidget *over) {
        frmReaderSettings *w = settingsWindow();
        // The event goes to the window, not to the widget under the pointer, so the widget's
        // centre is converted to window coordinates. The modifiers travel inside the event, as no
        // key is pressed.
        const QPoint at = over->mapTo(w, over->rect().center());
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, w->mapToGlobal(at), modifiers);
        QApplication::sendEvent(w, &event);
    };

    runPopups(r, {
                     {"bus window speed", busWindow, [&] { rightClick(busLabel(0)); }, speeds},
                     {"bus window address", busWindow, [&] { rightClick(busLabel(1)); }, addresses},
                     {"reader settings file",
                      settingsShown,
                      [&] { settingsClick(Qt::NoModifier, settingsWindow()->cmdRequest); },
                      {
                          t.dialog("load configuration from file...", "QFileDialog"),
                          t.dialog("save configuration to file...", "QFileDialog"),
                      }},
                     {"reader settings options",
                      settingsShown,
                      [&] { settingsClick(ShiftCtrl, settingsWindow()->frameTags); },
                      {
                          t.toggle(
                              "Allow \"other tags\" Button",
                              [&] { return app.readerConfiguration.miscTagsButton(); }, "Options",
                              "ShowMiscTagsButton"),
                      }},
                 });
}

// The Gen2 tag-function editor's popup on its command list.
TEST(ProgramPopups, TagFunctionEditorPopupErasesAndStartsAnew)
{
    ReachRig r(gen2SimReader(0x2185, QByteArray::fromHex("300833B2DDD9014000000000")),
               QStringLiteral("[Options]\nRequestRegioncode=0\n"),
               QStringLiteral("reach gen2 popup"));
    QPointer<frmWriteEPCgen2> editor;
    auto rows = [&] { return editor->lv->topLevelItemCount(); };
    // The lines of a new sequence (its header).
    int fresh = 0;
    // The editor open with a few commands in its list.
    auto commands = [&] {
        // The editor is opened once and reused; the QPointer becomes null if the window is
        // deleted, and the next call opens another.
        if (!editor) {
            r.action("mnuTagFunctions")->trigger();
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *e = qobject_cast<frmWriteEPCgen2 *>(w); e && e->isVisible())
                    editor = e;
        }
        ASSERT_NE(editor, nullptr);
        // Measured on the first call, before a command is added, and kept from then on. Measuring
        // later would count commands left in the list as part of the header.
        if (!fresh)
            fresh = rows();
        // "Byte Read" twice, by its button.
        editor->lbOpCodes->setCurrentRow(8);
        // Tops the list up to at least two lines beyond the header, whatever the previous entry
        // erased. The assertion inside ends the loop if a click adds nothing, which would
        // otherwise repeat forever.
        while (rows() < fresh + 2) {
            const int before = rows();
            editor->cmdOpCode->click();
            ASSERT_GT(rows(), before);
        }
    };
    // A right click on the list's last line, which it selects.
    auto open = [&] {
        QWidget *viewport = editor->lv->viewport();
        // visualItemRect answers in the viewport's coordinates, the same ones the two clicks below
        // use.
        const QPoint at = editor->lv->visualItemRect(editor->lv->topLevelItem(rows() - 1)).center();
        // Both steps are needed: the press selects the line the erase entries work on, and the
        // request after it opens the popup, since QTest's click does not bring one.
        QTest::mouseClick(viewport, Qt::RightButton, Qt::NoModifier, at);
        contextClick(viewport, at);
    };
    auto before = std::make_shared<int>(0);
    // Runs after the list was topped up, so the effects compare with the length just before the
    // choice. With two lines beyond the header, clearing must leave the header alone and erasing a
    // single line must leave one of the two.
    auto count = [&, before] { *before = rows(); };
    // The block entry just has to shorten the list: how many lines a block takes is left open,
    // while the single-line entry must remove exactly one.
    runPopups(r, {
                     {"tag-function list",
                      commands,
                      open,
                      {
                          {QStringLiteral("clear list (start a new sequence)"),
                           count,
                           [&, before] { return rows() < *before && rows() == fresh; },
                           {}},
                          {QStringLiteral("Erase single line (DEL)"),
                           count,
                           [&, before] { return rows() == *before - 1; },
                           {}},
                          {QStringLiteral("Erase Block (SHIFT DEL)"),
                           count,
                           [&, before] { return rows() < *before; },
                           {}},
                      }},
                 });
    // Closes the editor before the rig goes. The check covers a run that failed before the window
    // was found.
    if (editor)
        editor->reject();
}

} // namespace
