#pragma once

// An X server of a test's own (Xvfb) with a window manager (openbox,
// metacity, xfwm4, one of the test's own) or none, for
// tests that run a program as its operator does: keys and the window
// manager's requests through xdotool and wmctrl, and every change of the
// display an event of the test's event loop.

#include "DeliveredWait.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QMargins>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <list>
#include <memory>
#include <optional>

#include <QtGui/qtguiglobal.h>
#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif
#include <unistd.h>

namespace testsupport {

constexpr int DisplayStartTimeoutMs = 60000;
// How long a window opened by keys may take to show before the keys are
// sent again.
constexpr int DisplayAttemptMs = 3000;

// The standard output of a tool run to its end.
inline QString runTool(const QString &program, const QStringList &arguments,
                       const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    p.waitForFinished(10000);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// An X server of its own with openbox managing it, and a watch that makes
// every window created, shown, hidden or moved on it, and every change of
// the active window, an event here.
class ManagedDisplay
{
public:
    // The first tool not installed (of these and `more`), or empty.
    static QString missing(std::initializer_list<const char *> more = {})
    {
        for (const std::initializer_list<const char *> &tools :
             {std::initializer_list<const char *>{"Xvfb", "openbox", "xdotool", "xev", "xprop"},
              more})
            for (const char *tool : tools)
                if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                    return QString::fromLatin1(tool);
        return QString();
    }

    // The window managers the tests run under: openbox unless a test says;
    // None leaves the display without one (the programs' windows are then
    // the root's children, and the keyboard goes where a program puts it).
    enum class WindowManager { Openbox, Metacity, Xfwm4, None };

    static const char *nameOf(WindowManager manager)
    {
        switch (manager) {
        case WindowManager::Openbox:
            return "openbox";
        case WindowManager::Metacity:
            return "metacity";
        case WindowManager::Xfwm4:
            return "xfwm4";
        case WindowManager::None:
            return "no window manager";
        }
        return "";
    }

    // The program a display under `manager` needs beside the common tools,
    // or none.
    static const char *programOf(WindowManager manager)
    {
        return manager == WindowManager::None ? nullptr : nameOf(manager);
    }

    // The first tool missing for a display under `manager` (of the common
    // ones, the manager's and `more`), or empty.
    static QString missingFor(WindowManager manager, std::initializer_list<const char *> more = {})
    {
        QString first = missing(more);
        if (first.isEmpty() && manager == WindowManager::Xfwm4)
            first = missing({"xfwm4", "dbus-run-session"});
        else if (first.isEmpty() && programOf(manager))
            first = missing({programOf(manager)});
        return first;
    }

    WindowManager windowManager() const { return m_kind; }
    bool managed() const { return m_kind != WindowManager::None; }

    bool start(WindowManager manager = WindowManager::Openbox)
    {
        m_kind = manager;
        if (!startServer())
            return false;
        prepareManager();
        m_manager.setProcessChannelMode(QProcess::MergedChannels);
        switch (manager) {
        case WindowManager::Openbox: {
            // Openbox runs its start-up command once it manages the screen.
            const QByteArray ready = "tavro-window-manager-ready";
            m_manager.start(QStandardPaths::findExecutable(QStringLiteral("openbox")),
                            {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                             QStringLiteral("echo ") + QString::fromLatin1(ready)});
            if (!managerSaid(ready))
                return failed("openbox did not start: " + m_manager.readAll());
            return startWatch() && keyRepeatOff();
        }
        case WindowManager::Metacity:
            m_manager.start(QStandardPaths::findExecutable(QStringLiteral("metacity")),
                            {QStringLiteral("--sm-disable")});
            break;
        case WindowManager::Xfwm4:
            // Without its compositor, which would draw the windows through
            // an extension Xvfb may lack.
            m_manager.start(QStandardPaths::findExecutable(QStringLiteral("dbus-run-session")),
                            {QStringLiteral("--"),
                             QStandardPaths::findExecutable(QStringLiteral("xfwm4")),
                             QStringLiteral("--compositor=off")});
            break;
        case WindowManager::None:
            return startWatch() && keyRepeatOff();
        }
        if (!m_manager.waitForStarted())
            return failed(QByteArray(nameOf(manager)) + " did not start");
        if (!startWatch())
            return false;
        // Such a manager manages the screen once it has told its work area:
        // looked at after each report of the root's watch, and after each
        // mark written on the root (which the watch reports once it has
        // asked for the root's changes; the area is looked at all the same).
        bool ready = false;
        for (int attempt = 0; attempt < DisplayStartTimeoutMs / DisplayAttemptMs && !ready;
             ++attempt) {
            markSeen({QStringLiteral("-root")}, events, 1);
            ready = changesUntil([&] { return availableArea().has_value(); }, DisplayAttemptMs);
        }
        if (!ready)
            return failed(QByteArray(nameOf(manager)) +
                          " told no work area: " + m_manager.readAll());
        return keyRepeatOff();
    }

    // The same with a window manager of the test's own, `program` with
    // `arguments`, which manages the screen once it prints the line "ready".
    // What it prints afterwards (its standard output) is the test's to read
    // through `manager()`.
    bool start(const QString &program, const QStringList &arguments)
    {
        if (!startServer())
            return false;
        prepareManager();
        m_manager.start(program, arguments);
        if (!managerSaid("ready\n"))
            return failed("the window manager did not start: " + m_manager.readAllStandardError());
        return startWatch() && keyRepeatOff();
    }

    QProcess &manager() { return m_manager; }

    // Whether the root's watch still runs (for a failure's message).
    bool rootWatchRunning() const { return m_watch.state() == QProcess::Running; }

    // Which step of start() failed.
    QString startError;

    ~ManagedDisplay()
    {
        m_ending = true;
        for (WindowWatch &w : m_windowWatches)
            end(w.process);
        // The manager's helpers (a session bus, its settings service) go
        // with it.
        if (m_manager.processId() > 0)
            ::kill(-pid_t(m_manager.processId()), SIGTERM);
        for (QProcess *p : {&m_watch, &m_manager, &m_server})
            end(*p);
    }

    // Makes every change of a property of `window` an event here too: its
    // title, its state, the frame extents the manager writes on it; and the
    // keyboard coming to it or leaving it. The root's watch sees windows
    // come, go and move, not what changes on a window. The watch is ready once a mark written on
    // the window came back through it.
    bool watchProperties(const QString &window)
    {
        WindowWatch &watch = m_windowWatches.emplace_back();
        watch.process.setProcessEnvironment(env);
        QObject::connect(&watch.process, &QProcess::readyReadStandardOutput, &watch.process,
                         [this, &watch] {
                             watch.process.readAllStandardOutput();
                             ++watch.events;
                             ++events;
                         });
        watch.process.start(QStandardPaths::findExecutable(QStringLiteral("xev")),
                            {QStringLiteral("-id"), window, QStringLiteral("-event"),
                             QStringLiteral("property"), QStringLiteral("-event"),
                             QStringLiteral("focus")});
        return watch.process.waitForStarted() &&
               markSeen({QStringLiteral("-id"), window}, watch.events);
    }

    QString xdo(const QStringList &arguments) const
    {
        return runTool(QStandardPaths::findExecutable(QStringLiteral("xdotool")), arguments, env);
    }

    // The window manager's close request for `window`, what its close button
    // sends: _NET_CLOSE_WINDOW, which the manager passes on to the program
    // as WM_DELETE_WINDOW (xdotool's windowclose would destroy the window).
    void requestClose(const QString &window) const
    {
        // Without a manager the request goes to the program as a manager
        // passes it on.
        if (!managed()) {
            sendDeleteWindow(window);
            return;
        }
        runTool(QStandardPaths::findExecutable(QStringLiteral("wmctrl")),
                {QStringLiteral("-i"), QStringLiteral("-c"), window}, env);
    }

    // The visible windows of the process `pid` whose title matches `title`
    // (both: xdotool's search takes any one condition unless told "--all").
    // A window that goes while xdotool walks the window tree (a box closing,
    // a tool tip) ends its search with an X error and no output, which
    // would read as "none shown": such a search is made again at once. When
    // every search ends so (or does not end), there is no answer: the test
    // fails by name rather than read "none shown". An empty answer without
    // an X error is a real one.
    QStringList windowsNamed(qint64 pid, const QString &title) const
    {
        return searched(pid, title, true);
    }

    // The same, shown or not: also a window the program has made and asked
    // to be shown that a window manager has not mapped yet.
    QStringList windowsMade(qint64 pid, const QString &title) const
    {
        return searched(pid, title, false);
    }

    // The first of windowsNamed, or empty while there is none.
    QString windowNamed(qint64 pid, const QString &title) const
    {
        return windowsNamed(pid, title).value(0);
    }

    // The window the manager made the active one; without a manager, the
    // window that has the keyboard (X's input focus).
    QString activeWindow() const
    {
        return xdo(
            {managed() ? QStringLiteral("getactivewindow") : QStringLiteral("getwindowfocus")});
    }

    // What is on screen of the process `pid`, for a failure's message: the
    // active window, its main window and its shown windows with their titles.
    QString shownText(qint64 pid, const QString &mainWindow) const
    {
        QStringList shown;
        for (const QString &w : windowsNamed(pid, QStringLiteral(".")))
            shown << w + u' ' + xdo({QStringLiteral("getwindowname"), w});
        return QStringLiteral("active ") + activeWindow() + QStringLiteral(", main ") + mainWindow +
               QStringLiteral("; shown: ") + shown.join(QStringLiteral(", "));
    }

    // The numbers of a property as xprop prints it
    // ("_NET_FRAME_EXTENTS(CARDINAL) = 1, 1, 20, 4"); none for a property
    // the window does not have.
    QList<int> cardinals(const QStringList &where, const char *property) const
    {
        const QString line = runTool(QStandardPaths::findExecutable(QStringLiteral("xprop")),
                                     where + QStringList{QString::fromLatin1(property)}, env);
        QList<int> values;
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            return values;
        for (const QString &part : line.mid(equals + 1).split(u',')) {
            bool ok = false;
            values << part.trimmed().toInt(&ok);
            if (!ok)
                return QList<int>();
        }
        return values;
    }

    // The inside of `window` on the screen while it shows (xwininfo's
    // absolute corner; xdotool's geometry counts the inside's offset in its
    // frame twice). None while the window is not mapped.
    std::optional<QRect> insideOf(const QString &window) const
    {
        const QString info = runTool(QStandardPaths::findExecutable(QStringLiteral("xwininfo")),
                                     {QStringLiteral("-id"), window}, env);
        // "  Absolute upper-left X:  149", "  Map State: IsViewable"
        const auto field = [&](const QString &name) {
            for (const QString &line : info.split(u'\n'))
                if (line.trimmed().startsWith(name + u':'))
                    return line.section(u':', 1).trimmed();
            return QString();
        };
        if (field(QStringLiteral("Map State")) != QStringLiteral("IsViewable"))
            return std::nullopt;
        QList<int> values;
        for (const char *name :
             {"Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"}) {
            bool ok = false;
            values << field(QString::fromLatin1(name)).toInt(&ok);
            if (!ok)
                return std::nullopt;
        }
        return QRect(values[0], values[1], values[2], values[3]);
    }

    // The frame the window manager has round `window` on the screen while
    // the window shows: its inside grown by the frame extents the manager
    // wrote on it. None while the window is not mapped or not framed.
    std::optional<QRect> frameOf(const QString &window) const
    {
        const std::optional<QRect> inside = insideOf(window);
        // left, right, top, bottom
        const QList<int> extents = cardinals({QStringLiteral("-id"), window}, "_NET_FRAME_EXTENTS");
        if (!inside || extents.size() != 4 || extents == QList<int>{0, 0, 0, 0})
            return std::nullopt;
        return inside->marginsAdded(QMargins(extents[0], extents[2], extents[1], extents[3]));
    }

    // The screen's available area as the window manager tells it.
    std::optional<QRect> availableArea() const
    {
        const QList<int> work = cardinals({QStringLiteral("-root")}, "_NET_WORKAREA");
        if (work.size() < 4)
            return std::nullopt;
        return QRect(work[0], work[1], work[2], work[3]);
    }

    // The window manager's state of `window` (_NET_WM_STATE, as xprop
    // prints it).
    QString windowState(const QString &window) const
    {
        return runTool(QStandardPaths::findExecutable(QStringLiteral("xprop")),
                       {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_STATE")}, env);
    }

    // Asks the window manager to add or remove states of `window`, as the
    // operator does through it ("maximized_vert,maximized_horz", wmctrl's
    // names).
    void changeStates(const QString &window, bool add, const QString &states) const
    {
        runTool(QStandardPaths::findExecutable(QStringLiteral("wmctrl")),
                {QStringLiteral("-i"), QStringLiteral("-r"), window, QStringLiteral("-b"),
                 (add ? QStringLiteral("add,") : QStringLiteral("remove,")) + states},
                env);
    }

    // Whether the window manager has handled what was asked of it before,
    // within `ms`: a request it handles after those, a change of the state
    // of `marked` (a window whose properties are watched, watchProperties),
    // has come back. The state is one that changes nothing on the screen and
    // that the manager keeps whether the window has the focus or not (it
    // clears a focused window's demand for attention at once).
    // Without a manager there is nothing to catch up with.
    bool caughtUp(const QString &marked, int ms) const
    {
        if (!managed())
            return true;
        const QString state = QStringLiteral("SKIP_PAGER");
        const bool mark = !windowState(marked).contains(state);
        changeStates(marked, mark, state.toLower());
        return changesUntil([&] { return windowState(marked).contains(state) == mark; }, ms);
    }

    // Makes `window` the active one: asked again when the window manager
    // did not take the request (a window it has not managed yet ignores it).
    // No waiting inside xdotool, whose "--sync" waits for good then.
    bool activate(const QString &window) const
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            // Without a manager nobody takes the request: the keyboard is
            // given directly.
            xdo({managed() ? QStringLiteral("windowactivate") : QStringLiteral("windowfocus"),
                 window});
            if (changesUntil([&] { return activeWindow() == window; }, DisplayAttemptMs))
                return true;
        }
        return false;
    }

    // The main window of the process `pid`, once it shows: of the visible
    // windows whose title matches `title`, the one made first (the lowest
    // id; Tavro's version tip can carry its title for a moment on a loaded
    // machine).
    QString mainWindowOf(qint64 pid, const QString &title) const
    {
        const QStringList found =
            xdo({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                 QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"), title})
                .split(u'\n', Qt::SkipEmptyParts);
        const auto first =
            std::min_element(found.begin(), found.end(), [](const QString &a, const QString &b) {
                return a.toULongLong() < b.toULongLong();
            });
        return first == found.end() ? QString() : *first;
    }

    // The visible windows of the process `pid` that have a title of more
    // than one word: the version tip, which closes by itself a few seconds
    // after the last version and would make the count move under a slow
    // test, has only the program's name (xdotool matches names without
    // regard to case, so "[^a-z]" asks for a character other than a letter).
    QStringList windowsOf(qint64 pid) const
    {
        return xdo({QStringLiteral("search"), QStringLiteral("--all"),
                    QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid),
                    QStringLiteral("--name"), QStringLiteral("[^a-z]")})
            .split(u'\n', Qt::SkipEmptyParts);
    }

    // Whether `condition` holds within `ms`; looked at after each change of
    // the display.
    bool changesUntil(const std::function<bool()> &condition, int ms) const
    {
        int looked = -1;
        return DeliveredWait::until(
            [&] {
                if (looked == events)
                    return false;
                looked = events;
                return condition();
            },
            ms);
    }

    // The places the window manager gave a window of the root's (a frame
    // round a program's window) of `size` while it showed, in order, as the
    // root's watch reported them (ConfigureNotify) since the log started: a
    // frame made and sized where the manager makes its frames before it
    // puts it in place and maps it is seen by nobody.
    QList<QPoint> placesOfSize(const QSize &size) const
    {
        // "ConfigureNotify event, serial 20, synthetic NO, window 0x50d,
        //      event 0x50d, window 0x20bea0, (148,80), width 902, height 625,"
        // "MapNotify event, serial 25, synthetic NO, window 0x50d,
        //      event 0x50d, window 0x200498, override NO"
        static const QRegularExpression event(QStringLiteral(
            R"((ConfigureNotify|MapNotify|UnmapNotify) event, [^\n]*synthetic NO[^\n]*\n)"
            R"(\s*event 0x[0-9a-fA-F]+, window (0x[0-9a-fA-F]+)(?:, \((-?\d+),(-?\d+)\), )"
            R"(width (\d+), height (\d+))?)"));
        QList<QPoint> places;
        QSet<QString> mapped;
        for (const QRegularExpressionMatch &m : event.globalMatch(QString::fromLatin1(rootLog))) {
            const QString kind = m.captured(1);
            const QString window = m.captured(2);
            if (kind == QStringLiteral("MapNotify"))
                mapped.insert(window);
            else if (kind == QStringLiteral("UnmapNotify"))
                mapped.remove(window);
            else if (mapped.contains(window) && !m.captured(5).isEmpty() &&
                     QSize(m.captured(5).toInt(), m.captured(6).toInt()) == size)
                places << QPoint(m.captured(3).toInt(), m.captured(4).toInt());
        }
        return places;
    }

    // Clears the root's log up to now: a mark written on the root once the
    // watch has reported it, so that nothing that happened before comes
    // into the log after (the watch's reports arrive when they arrive).
    // A mark is written again, a new one, when the watch did not report it
    // (a loaded display may not have run the writing tool to its end).
    bool startRootLogHere()
    {
        constexpr int Attempts = 5;
        for (int attempt = 0; attempt < Attempts; ++attempt) {
            const QString mark = QStringLiteral("_TAVRO_TEST_LOG_MARK_%1").arg(++m_marks);
            runTool(QStandardPaths::findExecutable(QStringLiteral("xprop")),
                    {QStringLiteral("-root"), QStringLiteral("-f"), mark, QStringLiteral("32c"),
                     QStringLiteral("-set"), mark, QStringLiteral("1")},
                    env);
            const QByteArray seen = mark.toLatin1() + ')';
            if (changesUntil([&] { return rootLog.contains(seen); },
                             DisplayStartTimeoutMs / Attempts)) {
                rootLog = rootLog.mid(rootLog.indexOf(seen) + seen.size());
                return true;
            }
        }
        return false;
    }

    QProcessEnvironment env;
    int events = 0;
    // What the root's watch (xev) reported: windows created, mapped,
    // unmapped, moved, the requests sent to the window manager; a test
    // clears it to read what comes next.
    QByteArray rootLog;

private:
    // windowsNamed's search, of the visible windows or of all.
    QStringList searched(qint64 pid, const QString &title, bool onlyVisible) const
    {
        constexpr int MostSearches = 50;
        QStringList arguments = {QStringLiteral("search"), QStringLiteral("--all"),
                                 QStringLiteral("--pid"),  QString::number(pid),
                                 QStringLiteral("--name"), title};
        if (onlyVisible)
            arguments.insert(2, QStringLiteral("--onlyvisible"));
        QProcess p;
        p.setProcessEnvironment(env);
        QByteArray error;
        for (int search = 0; search < MostSearches; ++search) {
            p.start(QStandardPaths::findExecutable(QStringLiteral("xdotool")), arguments);
            if (!p.waitForFinished(10000)) {
                end(p);
                error = "no end";
                continue;
            }
            error = p.readAllStandardError();
            if (p.exitStatus() == QProcess::NormalExit && !error.contains("X Error"))
                return QString::fromLocal8Bit(p.readAllStandardOutput())
                    .split(u'\n', Qt::SkipEmptyParts);
        }
        ADD_FAILURE() << "xdotool " << arguments.join(u' ').toStdString() << " had no answer in "
                      << MostSearches << " searches; the last: " << error.trimmed().toStdString();
        return QStringList();
    }

    struct WindowWatch
    {
        QProcess process;
        int events = 0;
    };

    // Xvfb, and the environment of the programs on it. Without the
    // keyboard's auto-repeat ("-r"): a key a test sends once is pressed
    // once, also where a loaded machine holds xdotool between the press and
    // the release longer than the repeat's delay (660 ms), after which the
    // server would repeat it ("G" twice: the configuration program's notice
    // again after the round trip).
    bool startServer()
    {
        m_server.start(QStandardPaths::findExecutable(QStringLiteral("Xvfb")),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-r"),
                        QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1280x1024x24")});
        if (!m_server.waitForStarted())
            return failed("Xvfb did not start");
        QByteArray number;
        if (!DeliveredWait::until(
                [&] {
                    number += m_server.readAllStandardOutput();
                    return number.contains('\n');
                },
                DisplayStartTimeoutMs))
            return failed("Xvfb named no display");
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), u':' + QString::fromLatin1(number.trimmed()));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), freshDir("openbox-cache e2e"));
        return true;
    }

    // ICCCM's WM_DELETE_WINDOW to the program that owns `window`, the close
    // request a window manager passes on.
    void sendDeleteWindow(const QString &window) const
    {
#if QT_CONFIG(xcb)
        const QByteArray display = env.value(QStringLiteral("DISPLAY")).toLocal8Bit();
        const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t *)> c(
            xcb_connect(display.constData(), nullptr), xcb_disconnect);
        if (xcb_connection_has_error(c.get()))
            return;
        const auto atom = [&](const char *name) {
            const std::unique_ptr<xcb_intern_atom_reply_t, void (*)(void *)> reply(
                xcb_intern_atom_reply(c.get(), xcb_intern_atom(c.get(), 0, strlen(name), name),
                                      nullptr),
                std::free);
            return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        };
        xcb_client_message_event_t message = {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window.toUInt();
        message.type = atom("WM_PROTOCOLS");
        message.data.data32[0] = atom("WM_DELETE_WINDOW");
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c.get(), 0, message.window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char *>(&message));
        xcb_flush(c.get());
#else
        Q_UNUSED(window);
#endif
    }

    // The keyboard's auto-repeat off, once the window manager runs: metacity
    // turns it on again as it starts, whatever the server was told ("-r";
    // a key held for 1.5 s then came 33 times).
    bool keyRepeatOff()
    {
#if QT_CONFIG(xcb)
        const QByteArray display = env.value(QStringLiteral("DISPLAY")).toLocal8Bit();
        const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t *)> c(
            xcb_connect(display.constData(), nullptr), xcb_disconnect);
        if (xcb_connection_has_error(c.get()))
            return failed("no connection to the display");
        const uint32_t off = XCB_AUTO_REPEAT_MODE_OFF;
        const std::unique_ptr<xcb_generic_error_t, void (*)(void *)> error(
            xcb_request_check(c.get(), xcb_change_keyboard_control_checked(
                                           c.get(), XCB_KB_AUTO_REPEAT_MODE, &off)),
            std::free);
        if (error)
            return failed("the keyboard's auto-repeat could not be turned off");
#endif
        return true;
    }

    // The window manager runs in a process group of its own, with whatever
    // it starts, so that all of it ends with the display; and without the
    // accessibility bus, which it would start beside it.
    void prepareManager()
    {
        QProcessEnvironment managerEnv = env;
        managerEnv.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
        m_manager.setProcessEnvironment(managerEnv);
        m_manager.setChildProcessModifier([] { ::setpgid(0, 0); });
    }

    // The root's watch.
    bool startWatch()
    {
        m_watch.setProcessEnvironment(env);
        QObject::connect(&m_watch, &QProcess::readyReadStandardOutput, &m_watch, [this] {
            rootLog += m_watch.readAllStandardOutput();
            ++events;
        });
        // A watch that ends while the display runs tells why: every wait on
        // the display's changes would run out after it.
        QObject::connect(&m_watch, &QProcess::finished, &m_watch,
                         [this](int code, QProcess::ExitStatus status) {
                             if (!m_ending)
                                 qWarning("ManagedDisplay: the root's watch ended (%s %d): %s",
                                          status == QProcess::NormalExit ? "exit code" : "signal",
                                          code, m_watch.readAllStandardError().constData());
                         });
        // The structure mask too: a Qt program asks for the activation of
        // its windows with a message sent to the root with that mask alone.
        // It reports once a mark written on the root has come back through
        // it; one that ended before that is started again (at a load of 25
        // to 70 xev now and then ended at once, "unable to open display",
        // the program's windows then made as the display's second client,
        // the watch's place).
        constexpr int Attempts = 5;
        for (int attempt = 0; attempt < Attempts; ++attempt) {
            m_watch.start(QStandardPaths::findExecutable(QStringLiteral("xev")),
                          {QStringLiteral("-root"), QStringLiteral("-event"),
                           QStringLiteral("substructure"), QStringLiteral("-event"),
                           QStringLiteral("structure"), QStringLiteral("-event"),
                           QStringLiteral("property")});
            if (!m_watch.waitForStarted())
                return failed("the root's watch did not start");
            if (markSeen({QStringLiteral("-root")}, events) ||
                m_watch.state() != QProcess::NotRunning)
                return true;
            m_watch.waitForFinished();
        }
        return failed("the root's watch ended each time it started");
    }

    // Whether the window manager printed `ready` (once it manages the screen).
    bool managerSaid(const QByteArray &ready)
    {
        if (!m_manager.waitForStarted())
            return false;
        return DeliveredWait::until(
            [&] {
                const QByteArray said = m_manager.peek(m_manager.bytesAvailable());
                const qsizetype at = said.indexOf(ready);
                if (at < 0)
                    return false;
                m_manager.read(at + ready.size());
                return true;
            },
            DisplayStartTimeoutMs);
    }

    bool failed(const QByteArray &why)
    {
        startError = QString::fromLocal8Bit(why);
        return false;
    }

    // Whether a watch that counts its reports in `counter` reports: a mark
    // written on the window `where` names (xprop's words) has come back
    // through it (written again when it did not: xev may not have asked for
    // the window's changes yet).
    bool markSeen(const QStringList &where, const int &counter, int attempts = 5) const
    {
        const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
        for (int attempt = 0; attempt < attempts; ++attempt) {
            const int before = counter;
            runTool(xprop,
                    where + QStringList{QStringLiteral("-f"), QStringLiteral("_TAVRO_TEST_WATCH"),
                                        QStringLiteral("32c"), QStringLiteral("-set"),
                                        QStringLiteral("_TAVRO_TEST_WATCH"),
                                        QString::number(attempt)},
                    env);
            if (DeliveredWait::until([&] { return counter > before; }, DisplayAttemptMs))
                return true;
        }
        return false;
    }

    static void end(QProcess &p)
    {
        if (p.state() == QProcess::NotRunning)
            return;
        p.terminate();
        if (!p.waitForFinished(5000)) {
            p.kill();
            p.waitForFinished();
        }
    }

    WindowManager m_kind = WindowManager::Openbox;
    int m_marks = 0;
    // The display is going: its watches end.
    bool m_ending = false;
    QProcess m_server;
    QProcess m_manager;
    QProcess m_watch;
    std::list<WindowWatch> m_windowWatches;
};

} // namespace testsupport
