// Reading windows' properties on the X window system: run on a display of
// its own under openbox, in a process of its own on Qt's X11 platform (the
// suite's processes have no display); elsewhere every answer is none.

#include "X11Properties.h"
#include "ManagedDisplay.h"

#include <gtest/gtest.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>

#include <memory>

using testsupport::DeliveredWait;
using testsupport::ManagedDisplay;

namespace {

constexpr int WaitMs = 10000;

// Writes the property `name` of `window` with xprop (`format` as xprop
// takes it: "32c", "32a", "8s").
void writeProperty(WId window, const char *name, const char *format, const QString &value)
{
    testsupport::runTool(QStandardPaths::findExecutable(QStringLiteral("xprop")),
                         {QStringLiteral("-id"), QString::number(window), QStringLiteral("-f"),
                          QString::fromLatin1(name), QString::fromLatin1(format),
                          QStringLiteral("-set"), QString::fromLatin1(name), value},
                         QProcessEnvironment::systemEnvironment());
}

// Counts the native events that tell of a change of one property of one
// window, each an event of the application too (a wait looks again).
class PropertyChanges : public QAbstractNativeEventFilter
{
public:
    PropertyChanges(WId window, const char *name)
        : m_window(window)
        , m_name(name)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~PropertyChanges() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (x11props::propertyChanged(eventType, message, m_window, m_name)) {
            ++count;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
        }
        return false;
    }

    int count = 0;

private:
    WId m_window;
    const char *m_name;
};

} // namespace

TEST(X11Properties, AWindowsPropertiesUnderAWindowManager)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs X11 with a window manager; "
                        "X11Properties.OnADisplayOfItsOwn runs it";
    auto window = std::make_unique<QWidget>();
    window->resize(200, 100);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const WId id = window->winId();

    // The manager's: the state, and the frame's measures as cardinals.
    EXPECT_EQ(x11props::wmState(id), x11props::WmState::Normal);
    std::optional<QList<quint32>> extents;
    ASSERT_TRUE(DeliveredWait::until(
        [&] {
            extents = x11props::cardinals(id, "_NET_FRAME_EXTENTS", 4);
            return extents.has_value();
        },
        WaitMs));
    EXPECT_EQ(extents->size(), 4);

    // Written here: heard as a change, read up to the count asked for, and
    // only as the type asked for and as 32-bit values.
    const quint32 atom = x11props::atom("_TAVRO_TEST_NUMBERS").value_or(0);
    EXPECT_NE(atom, 0u);
    EXPECT_EQ(x11props::atom("_TAVRO_TEST_NUMBERS"), atom);
    EXPECT_EQ(x11props::cardinals(id, "_TAVRO_TEST_NUMBERS", 4), std::nullopt) << "absent";
    PropertyChanges changes(id, "_TAVRO_TEST_NUMBERS");
    writeProperty(id, "_TAVRO_TEST_NUMBERS", "32c", QStringLiteral("7,8,4294967295"));
    ASSERT_TRUE(DeliveredWait::until([&] { return changes.count == 1; }, WaitMs));
    EXPECT_EQ(x11props::cardinals(id, "_TAVRO_TEST_NUMBERS", 4),
              (QList<quint32>{7, 8, 4294967295u}));
    EXPECT_EQ(x11props::cardinals(id, "_TAVRO_TEST_NUMBERS", 2), (QList<quint32>{7, 8}));
    EXPECT_EQ(x11props::values(id, "_TAVRO_TEST_NUMBERS", 4), (QList<quint32>{7, 8, 4294967295u}));
    EXPECT_EQ(x11props::values(id, "_TAVRO_TEST_NUMBERS", 4, x11props::Type::Atom), std::nullopt);
    writeProperty(id, "_TAVRO_TEST_TEXT", "8s", QStringLiteral("text"));
    EXPECT_EQ(x11props::values(id, "_TAVRO_TEST_TEXT", 4), std::nullopt) << "8-bit values";
    EXPECT_EQ(changes.count, 1) << "another property's change";
    // Written in place of what it held, and read back as it was written.
    ASSERT_TRUE(x11props::setValues(id, "_TAVRO_TEST_NUMBERS", x11props::Type::Cardinal, {9}));
    ASSERT_TRUE(DeliveredWait::until([&] { return changes.count == 2; }, WaitMs));
    EXPECT_EQ(x11props::cardinals(id, "_TAVRO_TEST_NUMBERS", 4), (QList<quint32>{9}));

    const std::optional<WId> root = x11props::rootOf(id);
    ASSERT_TRUE(root);
    EXPECT_EQ(x11props::rootOf(*root), root);

    // Hidden, the manager lets the window go.
    const PropertyChanges stateChanges(id, "WM_STATE");
    window->hide();
    EXPECT_TRUE(DeliveredWait::until(
        [&] {
            const std::optional<x11props::WmState> s = x11props::wmState(id);
            return !s || *s == x11props::WmState::Withdrawn;
        },
        WaitMs));
    // A window that is gone has nothing, and is no error.
    window.reset();
    EXPECT_EQ(x11props::wmState(id), std::nullopt);
    EXPECT_EQ(x11props::rootOf(id), std::nullopt);
}

// Whether a window manager runs, as the display this runs on has it
// (TAVRO_TEST_WINDOW_MANAGER: 1 or 0). Without one, a check window named on
// the root counts only where it exists and names itself: a manager that
// ended leaves its name behind.
TEST(X11Properties, WhetherAWindowManagerRuns)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs X11; X11Properties.OnADisplayOfItsOwn runs it";
    QWidget window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const bool managed = qEnvironmentVariableIntValue("TAVRO_TEST_WINDOW_MANAGER") != 0;
    EXPECT_EQ(x11props::windowManagerRuns(window.winId()), managed);
    if (managed)
        return;

    constexpr char Check[] = "_NET_SUPPORTING_WM_CHECK";
    const std::optional<WId> root = x11props::rootOf(window.winId());
    ASSERT_TRUE(root);
    WId gone = 0;
    {
        QWidget ended;
        gone = ended.winId();
    }
    QWidget checkWindow;
    const WId check = checkWindow.winId();
    QWidget namesAnother;
    ASSERT_TRUE(
        x11props::setValues(namesAnother.winId(), Check, x11props::Type::Window, {quint32(check)}));
    const struct
    {
        const char *row;
        WId named;
        bool namesItself;
        bool runs;
    } rows[] = {
        {"the check window is gone", gone, false, false},
        {"the check window names nothing", check, false, false},
        {"the check window names another", namesAnother.winId(), false, false},
        {"the check window names itself (a manager without the selection)", check, true, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.row);
        ASSERT_TRUE(
            x11props::setValues(*root, Check, x11props::Type::Window, {quint32(row.named)}));
        if (row.namesItself)
            ASSERT_TRUE(
                x11props::setValues(check, Check, x11props::Type::Window, {quint32(check)}));
        EXPECT_EQ(x11props::windowManagerRuns(window.winId()), row.runs);
    }
}

TEST(X11Properties, OnADisplayOfItsOwn)
{
    const QString missing = ManagedDisplay::missing();
    if (!missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is not installed (scripts/deps.sh installs it)";
    if (QGuiApplication::platformName() == QStringLiteral("xcb"))
        GTEST_SKIP() << "already running on X11";
    // Without X11 there is nothing to ask.
    EXPECT_EQ(x11props::atom("WM_STATE"), std::nullopt);
    EXPECT_EQ(x11props::wmState(1), std::nullopt);
    EXPECT_EQ(x11props::rootOf(1), std::nullopt);
#if !QT_CONFIG(xcb)
    GTEST_SKIP() << "Qt has no X11 platform here";
#endif

    // Under openbox, and on a display without a window manager.
    for (const ManagedDisplay::WindowManager manager :
         {ManagedDisplay::WindowManager::Openbox, ManagedDisplay::WindowManager::None}) {
        const bool managed = manager != ManagedDisplay::WindowManager::None;
        SCOPED_TRACE(ManagedDisplay::nameOf(manager));
        ManagedDisplay display;
        ASSERT_TRUE(display.start(manager)) << "no display: " << display.startError.toStdString();
        QProcessEnvironment env = display.env;
        env.insert(QStringLiteral("TAVRO_TEST_WINDOW_MANAGER"), QString::number(managed ? 1 : 0));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {managed ? QStringLiteral("--gtest_filter=X11Properties."
                                              "AWindowsPropertiesUnderAWindowManager:X11Properties."
                                              "WhetherAWindowManagerRuns")
                             : QStringLiteral("--gtest_filter=X11Properties."
                                              "WhetherAWindowManagerRuns")});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(managed ? QStringLiteral("[  PASSED  ] 2 tests.")
                                            : QStringLiteral("[  PASSED  ] 1 test.")))
            << output.toStdString();
    }
}
