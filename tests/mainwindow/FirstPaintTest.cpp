// The main window's first paint waits until the start's connection has sent
// its first command, and never stands unpainted behind another window.

#include "DeliveredWait.h"
#include "FirstPaintHold.h"
#include "JoinRig.h"
#include "KelvoComm.h"
#include "MDIForm1.h"
#include "MainToolbar.h"
#include "ModalAnswer.h"
#include "ProgramRig.h"
#include "frmMessage.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QMainWindow>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace {

using namespace joins;

// Counts the paint events of a window and its children.
class PaintCount : public QObject
{
public:
    explicit PaintCount(QWidget &window)
        : m_window(window)
    {
        qApp->installEventFilter(this);
    }
    ~PaintCount() override { qApp->removeEventFilter(this); }

    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (w == &m_window || m_window.isAncestorOf(w))
                ++paints;
        }
        return false;
    }

private:
    QWidget &m_window;
};

TEST(FirstPaint, TheStartsFirstCommandLeavesBeforeTheMainWindowPaints)
{
    ProgramRig rig(readerWithTags(0x2026, 0), LinkKind::TcpServer, QString(),
                   QStringLiteral("first paint"));
    ASSERT_TRUE(rig.started);
    PaintCount count(*rig.window);
    int paintsAtFirstCommand = -1;
    QObject::connect(&rig.app->connection.dc(), &KelvoComm::BytesSent, rig.window, [&] {
        if (paintsAtFirstCommand < 0)
            paintsAtFirstCommand = count.paints;
    });
    rig.start();
    // The version request has left, and the window had not painted then.
    ASSERT_EQ(paintsAtFirstCommand, 0);
    EXPECT_TRUE(rig.boxes.isEmpty()) << rig.boxes.join('\n').toStdString();
    // Once the start is done, the window paints, and keeps painting.
    EXPECT_FALSE(rig.window->firstPaintHeld());
    EXPECT_TRUE(rig.window->updatesEnabled());
    ASSERT_TRUE(rig.waitFor([&] { return count.paints > 0; }));
    // The reply reaches the status bar as before.
    ASSERT_TRUE(rig.waitFor([&] { return !rig.versionLine().isEmpty(); }));
}

TEST(FirstPaint, AFailedStartConnectionShowsItsWindowsInFrontOfAPaintedMainWindow)
{
    ProgramRig rig(readerWithTags(0x2026, 0), LinkKind::TcpServer, QString(),
                   QStringLiteral("first paint failed connection"));
    ASSERT_TRUE(rig.started);
    // Nobody listens on the given port any more, and no other process's
    // socket takes it over while the program connects.
    const quint16 port = rig.sim->link(0)->port();
    rig.sim->link(0)->close();
    const testsupport::PortHold hold(port);
    ASSERT_TRUE(hold.held());
    PaintCount count(*rig.window);
    int paintsBehindTheError = -1;
    ModalAnswer<frmMessage> error([&](frmMessage *) { paintsBehindTheError = count.paints; });
    rig.start();
    ASSERT_TRUE(rig.waitFor([&] { return paintsBehindTheError >= 0; }));
    EXPECT_GT(paintsBehindTheError, 0);
    EXPECT_FALSE(rig.window->firstPaintHeld());
}

TEST(FirstPaint, TheToolbarsPicturesMadeOnFirstDrawAreTheStylesPictures)
{
    ProgramRig rig(readerWithTags(0x2026, 0), LinkKind::TcpServer, QString(),
                   QStringLiteral("first paint pictures"));
    ASSERT_TRUE(rig.started);
    rig.start();
    auto *toolbar = rig.window->findChild<MainToolbar *>();
    ASSERT_NE(toolbar, nullptr);
    for (const char *key : {"read", "write"}) {
        SCOPED_TRACE(key);
        const QIcon shown = toolbar->buttonPicture(QLatin1String(key));
        const QIcon made = MainToolbar::image(QLatin1String(key));
        ASSERT_FALSE(shown.isNull());
        ASSERT_FALSE(made.isNull());
        for (const int side : {int(MainToolbar::SmallIcon), int(MainToolbar::LargeIcon)})
            for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
                const QSize size(side, side);
                EXPECT_EQ(shown.actualSize(size, mode), made.actualSize(size, mode));
                EXPECT_EQ(shown.pixmap(size, mode).toImage(), made.pixmap(size, mode).toImage());
            }
    }
}

// The toolbar as the start leaves it draws exactly as it does with every
// shown button's picture made at once from the style: the same layout and
// the same pixels.
TEST(FirstPaint, TheStartsToolbarDrawsAsWithEveryPictureMadeAtOnce)
{
    ProgramRig rig(readerWithTags(0x2026, 0), LinkKind::TcpServer, QString(),
                   QStringLiteral("first paint toolbar drawn"));
    ASSERT_TRUE(rig.started);
    rig.start();
    auto *toolbar = rig.window->findChild<MainToolbar *>();
    ASSERT_NE(toolbar, nullptr);
    ASSERT_TRUE(toolbar->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QImage drawn = toolbar->grab().toImage();
    const QSize size = toolbar->size();
    int shown = 0;
    for (QAction *a : toolbar->actions()) {
        const int image = a->property("image").toInt();
        if (image == 0 || !a->isVisible())
            continue;
        ++shown;
        a->setIcon(MainToolbar::picture(toolbar->style(), image));
    }
    ASSERT_GT(shown, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(toolbar->size(), size);
    EXPECT_TRUE(toolbar->grab().toImage() == drawn)
        << "the toolbar's pictures or layout differ from the style's pictures";
}

// Whether a button has a picture is answered without making it where the
// answer is known; it is always the answer the made picture gives. Qt's own
// styles have every picture.
TEST(FirstPaint, EveryToolbarButtonKnowsWhetherItHasAPictureInEveryStyle)
{
    for (const QString &key : QStyleFactory::keys()) {
        SCOPED_TRACE(key.toStdString());
        std::unique_ptr<QStyle> style(QStyleFactory::create(key));
        ASSERT_NE(style, nullptr);
        const QByteArray className = style->metaObject()->className();
        const bool qtsOwn = className == "QFusionStyle" || className == "QWindowsStyle";
        QMainWindow window;
        CommandTable commands;
        MainToolbar toolbar(window, commands);
        toolbar.setStyle(style.get());
        for (QAction *a : toolbar.actions()) {
            const int image = a->property("image").toInt();
            if (image == 0)
                continue;
            SCOPED_TRACE(a->objectName().toStdString());
            const bool answered = toolbar.buttonPicture(a->objectName()).isNull();
            const QIcon made = MainToolbar::picture(style.get(), image);
            EXPECT_EQ(answered, made.isNull());
            if (qtsOwn) {
                EXPECT_FALSE(made.isNull());
            }
        }
    }
}

// A style with no picture for "read" (the down arrow) and no shield.
class StyleWithoutSomePictures : public QProxyStyle
{
public:
    StyleWithoutSomePictures()
        : QProxyStyle(QStringLiteral("Fusion"))
    {}
    QIcon standardIcon(StandardPixmap which, const QStyleOption *option,
                       const QWidget *widget) const override
    {
        if (which == SP_ArrowDown || which == SP_VistaShield)
            return {};
        return QProxyStyle::standardIcon(which, option, widget);
    }
};

TEST(FirstPaint, AToolbarPictureTheStyleLacksIsNullBeforeItIsDrawn)
{
    StyleWithoutSomePictures style;
    QMainWindow window;
    CommandTable commands;
    MainToolbar toolbar(window, commands);
    toolbar.setStyle(&style);
    EXPECT_TRUE(toolbar.buttonPicture(QStringLiteral("read")).isNull())
        << "a button without a picture lays out as text only";
    EXPECT_FALSE(toolbar.buttonPicture(QStringLiteral("write")).isNull());
    EXPECT_FALSE(toolbar.buttonPicture(QStringLiteral("lockblock")).isNull())
        << "the padlock stands in for the shield";
}

TEST(FirstPaintHold, AnotherWindowOrTheReleaseEndsTheHoldOnce)
{
    for (const bool byWindow : {true, false}) {
        SCOPED_TRACE(byWindow ? "another window" : "release");
        QWidget window;
        PaintCount count(window);
        FirstPaintHold hold(window);
        hold.hold();
        window.show();
        EXPECT_TRUE(hold.held());
        EXPECT_FALSE(window.updatesEnabled());
        QWidget other;
        if (byWindow)
            other.show();
        else
            hold.release();
        EXPECT_FALSE(hold.held());
        EXPECT_TRUE(window.updatesEnabled());
        EXPECT_TRUE(testsupport::DeliveredWait::until([&] { return count.paints > 0; }));
        // Only the first show is held.
        window.hide();
        hold.hold();
        EXPECT_FALSE(hold.held());
        EXPECT_TRUE(window.updatesEnabled());
    }
}

} // namespace
