// Ending the program, built as main() builds it, whatever is open: the tag
// capture windows, a modal box, every tool window the reader offers; the
// settings of the windows open at the end are kept.

#include "CIniFile.h"
#include "CZub.h"
#include "MDIForm1.h"
#include "MainCommands.h"
#include "MainMenuBar.h"
#include "ProgramRig.h"
#include "UhfSimReader.h"
#include "ViewWindows.h"
#include "WindowKeys.h"
#include "ZubOptionWindows.h"
#include "ZubSettingsWindow.h"
#include "frmHobSettings.h"
#include "frmKillTag.h"
#include "frmPutTagsIntoAbox.h"
#include "frmReadEPC.h"
#include "frmTagBox.h"
#include "frmWriteEPCgen2.h"
#include "frmZubPowerTab.h"
#include "frmZubSettings.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

using namespace kelvosim;

DeviceConfig reader()
{
    DeviceConfig d;
    d.name = QStringLiteral("reader");
    d.address = 0x3F;
    d.deviceType = 0x2026;
    return d;
}

QStringList visibleTopLevels()
{
    QStringList out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            out << w->metaObject()->className() + (u' ' + w->windowTitle());
    return out;
}

// Tag Capture Control open with box A built.
struct CaptureOpen
{
    QPointer<frmPutTagsIntoAbox> control;
    QPointer<frmTagBox> boxA;

    explicit CaptureOpen(ProgramRig &rig)
    {
        QAction *item = rig.window->commands().menus().action(QStringLiteral("mnuPutTagsIntoAbox"));
        EXPECT_NE(item, nullptr);
        if (!item)
            return;
        item->trigger();
        control = rig.window->findChild<frmPutTagsIntoAbox *>();
        EXPECT_NE(control, nullptr);
        if (!control)
            return;
        control->boxButton(0)->click();
        boxA = control->box(0);
        EXPECT_NE(boxA, nullptr);
        EXPECT_TRUE(boxA && boxA->isVisible());
    }
};

TEST(ProgramShutdown, ClosingTheMainWindowTakesTheCaptureWindowsWithIt)
{
    ProgramRig rig(reader(), LinkKind::TcpServer, QString(), QStringLiteral("shutdown capture"));
    rig.start();
    CaptureOpen capture(rig);
    ASSERT_TRUE(capture.boxA);

    rig.window->close();
    // No window is left to keep the program running.
    EXPECT_TRUE(visibleTopLevels().isEmpty()) << visibleTopLevels().join(", ").toStdString();
    EXPECT_FALSE(capture.control);
    EXPECT_FALSE(capture.boxA);
}

TEST(ProgramShutdown, StopEndsAModalBoxAndEveryWindow)
{
    ProgramRig rig(reader(), LinkKind::TcpServer, QString(), QStringLiteral("shutdown modal"));
    rig.start();
    CaptureOpen capture(rig);
    ASSERT_TRUE(capture.boxA);

    // A box waits for the operator when the stop arrives.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("CONNECTION ERROR"),
                    QStringLiteral("The follwing network error occured"), QMessageBox::Ok,
                    rig.window);
    bool stopped = false;
    QTimer::singleShot(0, &box, [&] {
        stopped = true;
        rig.program->stop();
    });
    box.exec();
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(rig.program->closing());
    EXPECT_FALSE(box.isVisible());
    EXPECT_TRUE(visibleTopLevels().isEmpty()) << visibleTopLevels().join(", ").toStdString();
    EXPECT_FALSE(capture.control);
    EXPECT_FALSE(capture.boxA);
    EXPECT_FALSE(rig.app->connection.state.connectionOpen);
}

// ---- Every tool window, every way to end -------------------------------------

// A UHF register image whose configuration the window shows.
QByteArray uhfImage()
{
    QByteArray out;
    for (int i = 0; i < CZub::LongLength; ++i)
        out.append(char(quint8(0x30 + i * 3)));
    out[15] = char(0x80); // read mode
    out[33] = char(16);   // Gen2 tags
    return out;
}

DeviceConfig uhfReader()
{
    return uhfSimReader(0x2072, 0x112, uhfImage());
}

DeviceConfig gen2Reader()
{
    return gen2SimReader(0x2101, QByteArray::fromHex("300833B2DDD9014000000001"));
}

DeviceConfig concentrator()
{
    DeviceConfig d;
    d.name = QStringLiteral("hob");
    d.address = 0x3F;
    d.deviceType = 0x2046;
    d.firmwareMajor = 1;
    d.firmwareMinor = 0x18;
    ConcentratorConfig c;
    c.schemeId = 0x20460110;
    c.readingTime = 6;
    c.filterTime = 25;
    c.activeReaders = 0x0B;
    d.concentrator = c;
    return d;
}

// A modal box would hold the test: one shown while the windows are opened
// fails it and is closed.
class NoModalBox : public QObject
{
public:
    NoModalBox() { qApp->installEventFilter(this); }
    QStringList seen;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (w->isWindow() && w->isModal()) {
                seen << w->metaObject()->className() + (u' ' + w->windowTitle());
                QTimer::singleShot(0, w, [w] { w->close(); });
            }
        }
        return false;
    }
};

// The program's menu items that open a modeless window of their own, where
// the reader offers them (an item the reader does not offer is hidden or
// disabled). The modal dialogs hold the menus while they are open.
const char *const WindowItems[] = {
    "mnuNoiseMonitor",
    "mnuViewHfDiagnostics",
    "mnuShowFFT",
    "mnuPowerSweapReadTest",
    "mnuShowDowserWindow",
    "mnuPutTagsIntoAbox",
    "mnuread",
    "mnuWrite",
    "mnuTagFunctions",
    "mnuKillTag",
    "mnuGen2Personalisieren",
    "mnuEpcRead",
    "mnuEpcWrite",
    "mnuShowPolling",
    "mnuQuickDeviceDetect",
};

bool offered(const QAction *item)
{
    return item && item->isEnabled() && item->isVisible();
}

enum class End { Exit, CloseBox, Stop };

const char *endName(End end)
{
    switch (end) {
    case End::Exit:
        return "File, Exit";
    case End::CloseBox:
        return "close box";
    case End::Stop:
        return "stop signal";
    }
    return "";
}

void endProgram(ProgramRig &rig, End end)
{
    switch (end) {
    case End::Exit: {
        QAction *exit = rig.window->findChild<QAction *>(QStringLiteral("mnuExit"));
        ASSERT_NE(exit, nullptr);
        exit->trigger();
        break;
    }
    case End::CloseBox:
        // The window manager's close request.
        rig.window->close();
        break;
    case End::Stop:
        rig.program->stop();
        break;
    }
}

struct ReaderKind
{
    const char *name;
    DeviceConfig reader;
    quint16 deviceType;
    // Opens what the configuration reply and the open windows offer.
    std::function<void(ProgramRig &)> openMore;
    // At least this many windows are open then.
    int atLeast;
};

std::vector<ReaderKind> readerKinds()
{
    return {
        {"UHF reader", uhfReader(), 0x2072,
         [](ProgramRig &rig) {
             // "G": the configuration window, then "&Advanced >>" and "Edit
             // Power Settings...".
             rig.app->readerCommands.readConfiguration();
             ZubSettingsWindow &zub = rig.window->zubSettings();
             ASSERT_TRUE(rig.waitFor([&] { return zub.window() && zub.window()->isVisible(); }));
             zub.window()->cmdAdvanced->click();
             ASSERT_TRUE(zub.window()->cmdPowerTab->isEnabled());
             zub.window()->cmdPowerTab->click();
             ZubOptionWindows &options = rig.window->zubOptions();
             ASSERT_TRUE(rig.waitFor(
                 [&] { return options.powerWindow() && options.powerWindow()->isVisible(); }));
         },
         6},
        {"Gen2 reader", gen2Reader(), 0x2101, [](ProgramRig &) {}, 6},
        {"HF reader", reader(), 0x2026,
         [](ProgramRig &rig) {
             rig.app->readerCommands.readConfiguration();
             ASSERT_TRUE(rig.waitFor([&] {
                 return rig.app->windowRegistry.isOpen(QStringLiteral("frmReaderSettings"));
             }));
         },
         5},
        {"concentrator", concentrator(), 0x2046,
         [](ProgramRig &rig) {
             rig.app->readerCommands.readConfiguration();
             HobSettingsWindows &hob = rig.window->hobSettings();
             ASSERT_TRUE(rig.waitFor([&] { return hob.window() && hob.window()->isVisible(); }));
         },
         3},
    };
}

TEST(ProgramShutdown, EveryWayToEndClosesEveryToolWindowOfEachReaderKind)
{
    // The UHF reader with its configuration and power presets windows ends
    // each way, the other kinds one way each.
    const std::vector<ReaderKind> kinds = readerKinds();
    const std::pair<size_t, End> runs[] = {
        {0, End::Exit}, {0, End::CloseBox}, {0, End::Stop},
        {1, End::Exit}, {2, End::CloseBox}, {3, End::Stop},
    };
    for (const auto &[index, end] : runs) {
        const ReaderKind &kind = kinds[index];
        {
            SCOPED_TRACE(std::string(kind.name) + ", " + endName(end));
            ProgramRig rig(kind.reader, LinkKind::TcpServer, QString(),
                           QStringLiteral("shutdown every window"), nullptr,
                           QStringLiteral("-fft -dowser"));
            ASSERT_TRUE(rig.started);
            rig.start();
            ASSERT_TRUE(rig.waitFor(
                [&] { return rig.app->readerState.identity.deviceType == kind.deviceType; }));
            {
                NoModalBox noModal;
                // The configuration first: the spectrum switches the reader
                // into its measurement mode.
                kind.openMore(rig);
                for (const char *name : WindowItems) {
                    QAction *item =
                        rig.window->commands().menus().action(QString::fromLatin1(name));
                    if (offered(item))
                        item->trigger();
                }
                EXPECT_TRUE(noModal.seen.isEmpty()) << noModal.seen.join(", ").toStdString();
            }
            const QStringList open = visibleTopLevels();
            EXPECT_GE(open.size(), kind.atLeast) << open.join(", ").toStdString();

            endProgram(rig, end);
            EXPECT_TRUE(rig.program->closing());
            // No window is left to keep the program running.
            EXPECT_TRUE(visibleTopLevels().isEmpty())
                << "open before: " << open.join(", ").toStdString()
                << "\nstill open: " << visibleTopLevels().join(", ").toStdString();
        }
    }
}

// ---- What the stop writes, and when ------------------------------------------

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The stop writes the settings and placements before anything slow: a
// forced end (main() ends the process once the stop deadline has passed)
// that cuts the stop off after the event loop was left, in the teardown of
// the windows, still finds them written; and the teardown writes nothing
// more, so nothing it would have written can be lost or differ. Each way to
// end, with the configuration window, the noise monitor and the bus window
// open beside the windows inside the main window.
TEST(ProgramShutdown, TheSettingsAndPlacementsAreWrittenBeforeTheTeardownAndNothingAfter)
{
    const std::vector<ReaderKind> kinds = readerKinds();
    for (const End end : {End::Exit, End::CloseBox, End::Stop}) {
        SCOPED_TRACE(endName(end));
        // A registry of its own: nothing stored by an earlier test.
        const ScopedEnv config(
            "XDG_CONFIG_HOME",
            testsupport::freshDir(QStringLiteral("shutdown teardown config %1").arg(int(end)))
                .toLocal8Bit());
        auto rig = std::make_unique<ProgramRig>(uhfReader(), LinkKind::TcpServer, QString(),
                                                QStringLiteral("shutdown teardown"));
        ASSERT_TRUE(rig->started);
        rig->start();
        ASSERT_TRUE(
            rig->waitFor([&] { return rig->app->readerState.identity.deviceType == 0x2072; }));
        kinds[0].openMore(*rig);
        for (const char *name : {"mnuNoiseMonitor", "mnuShowPolling"})
            rig->window->commands().menus().action(QString::fromLatin1(name))->trigger();
        for (const char *name : {"frmZubSettings", "frmNoiseMonitor", "frmPolling"})
            ASSERT_TRUE(rig->app->windowRegistry.isOpen(QString::fromLatin1(name))) << name;
        const bool monitorShown = rig->window->viewWindows()->monitor() != nullptr;
        const QString registryFile = rig->app->registry.userFile();
        const QString settingsFile = rig->app->iniFile.resolvedPath();

        endProgram(*rig, end);
        EXPECT_TRUE(visibleTopLevels().isEmpty()) << visibleTopLevels().join(", ").toStdString();
        // The event loop is left now: what a forced end from here on finds.
        const QByteArray registryAtEnd = fileBytes(registryFile);
        const QByteArray settingsAtEnd = fileBytes(settingsFile);
        const CIniFile registry(registryFile);
        QStringList placed = {QString::fromLatin1(windowkeys::MDIForm1),
                              QString::fromLatin1(windowkeys::frmData),
                              QString::fromLatin1(windowkeys::frmZubSettings),
                              QString::fromLatin1(windowkeys::frmNoiseMonitor),
                              QString::fromLatin1(windowkeys::frmPolling)};
        if (monitorShown)
            placed << QString::fromLatin1(windowkeys::frmMonitor);
        for (const QString &key : placed)
            EXPECT_NE(registry
                          .GetString(QStringLiteral("Tavro\\") + key, QStringLiteral("windowState"),
                                     QStringLiteral("missing"))
                          .toStdString(),
                      "missing")
                << key.toStdString();
        // The bus window's slots, stored as it unloads.
        EXPECT_NE(CIniFile(settingsFile)
                      .GetString(QStringLiteral("Kelvo"), QStringLiteral("pAddress16"),
                                 QStringLiteral("missing"))
                      .toStdString(),
                  "missing");

        // The teardown (the windows, the application's objects) writes
        // nothing.
        rig.reset();
        EXPECT_EQ(fileBytes(registryFile).toStdString(), registryAtEnd.toStdString());
        EXPECT_EQ(fileBytes(settingsFile).toStdString(), settingsAtEnd.toStdString());
    }
}

// ---- Settings of the windows open at the end ---------------------------------

// The program started on a Gen2 reader with the settings file `ini`.
struct Gen2Run
{
    explicit Gen2Run(const QString &iniText)
        : rig(gen2Reader(), LinkKind::TcpServer, iniText, QStringLiteral("shutdown settings"))
    {
        EXPECT_TRUE(rig.started);
        rig.start();
        EXPECT_TRUE(
            rig.waitFor([&] { return rig.app->readerState.identity.deviceType == 0x2101; }));
    }
    template <class Window>
    Window *open(const char *item)
    {
        rig.window->commands().menus().action(QString::fromLatin1(item))->trigger();
        Window *w = rig.window->findChild<Window *>();
        EXPECT_TRUE(w && w->isVisible()) << item;
        return w;
    }
    QString iniText() const
    {
        QFile file(rig.app->iniFile.Filename());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromLatin1(file.readAll());
    }
    ProgramRig rig;
};

TEST(ProgramShutdown, SettingsOfTheWindowsOpenAtTheEndAreKeptForTheNextStart)
{
    struct Held
    {
        bool killAutoRefresh, killConfirm, killShowSuccess, killPinned;
        bool tagFunctionsAutoRefresh, tagFunctionsPinned;
        bool showBarcode;
        QPoint killPlace;
    };
    auto held = [](Gen2Run &run) {
        Held h{};
        frmKillTag *kill = run.open<frmKillTag>("mnuKillTag");
        frmWriteEPCgen2 *functions = run.open<frmWriteEPCgen2>("mnuTagFunctions");
        frmReadEPC *epc = run.open<frmReadEPC>("mnuEpcRead");
        if (!kill || !functions || !epc) {
            ADD_FAILURE() << "a window did not open";
            return h;
        }
        h = {kill->chkAutoRefresh->isChecked(),
             kill->chkConfirm->isChecked(),
             kill->chkShowSuccess->isChecked(),
             kill->chkOnTop->isChecked(),
             functions->chkAutoRefresh->isChecked(),
             functions->chkOnTop->isChecked(),
             epc->findChild<QCheckBox *>(QStringLiteral("chkShowBarcode"))->isChecked(),
             kill->pos()};
        return h;
    };

    QString ini;
    Held changed{};
    {
        Gen2Run first(QString{});
        const Held before = held(first);
        auto *kill = first.rig.window->findChild<frmKillTag *>();
        auto *functions = first.rig.window->findChild<frmWriteEPCgen2 *>();
        auto *epc = first.rig.window->findChild<frmReadEPC *>();
        ASSERT_TRUE(kill && functions && epc);
        // Each setting changed while the window is open; the kill window is
        // pinned at a place of its own.
        kill->chkAutoRefresh->setChecked(!before.killAutoRefresh);
        kill->chkConfirm->setChecked(!before.killConfirm);
        kill->chkShowSuccess->setChecked(!before.killShowSuccess);
        kill->chkOnTop->setChecked(true);
        functions->chkAutoRefresh->setChecked(!before.tagFunctionsAutoRefresh);
        functions->chkOnTop->setChecked(true);
        epc->findChild<QCheckBox *>(QStringLiteral("chkShowBarcode"))
            ->setChecked(!before.showBarcode);
        kill->move(before.killPlace + QPoint(37, 23));
        changed = {!before.killAutoRefresh,
                   !before.killConfirm,
                   !before.killShowSuccess,
                   true,
                   !before.tagFunctionsAutoRefresh,
                   true,
                   !before.showBarcode,
                   kill->pos()};

        // File, Exit with the windows open.
        first.rig.window->findChild<QAction *>(QStringLiteral("mnuExit"))->trigger();
        ASSERT_TRUE(first.rig.program->closing());
        ini = first.iniText();
    }

    Gen2Run next(ini);
    const Held kept = held(next);
    EXPECT_EQ(kept.killAutoRefresh, changed.killAutoRefresh);
    EXPECT_EQ(kept.killConfirm, changed.killConfirm);
    EXPECT_EQ(kept.killShowSuccess, changed.killShowSuccess);
    EXPECT_TRUE(kept.killPinned);
    EXPECT_EQ(kept.tagFunctionsAutoRefresh, changed.tagFunctionsAutoRefresh);
    EXPECT_TRUE(kept.tagFunctionsPinned);
    EXPECT_EQ(kept.showBarcode, changed.showBarcode);
    EXPECT_EQ(kept.killPlace, changed.killPlace);
}

} // namespace
