// The program's reply side end to end: the application's objects, the
// main window and the real connection handling against the device
// simulator, over TCP in bus mode and over a pseudo-terminal in ASCII mode.
// What the reader answers reaches the status bar's version label, the
// identity, the status record and the windows' interfaces.

#include "ConfigReplyHost.h"
#include "MDIForm1.h"
#include "MDIForm1ReplyView.h"
#include "MainConnectionStart.h"
#include "ProgramRig.h"
#include "ScopedEnv.h"
#include "Simulator.h"
#include "StartSequence.h"
#include "TavroApp.h"
#include "TestSupport.h"
#include "WaitUntil.h"
#include "frmErrorMessage.h"
#include "frmInfo.h"
#include "frmMessage.h"
#include "frmTipFenster.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QTimer>

#include <memory>

namespace {

using namespace kelvosim;

DeviceConfig reader(quint16 type)
{
    DeviceConfig d;
    d.name = QStringLiteral("reader");
    d.address = 0x3F;
    d.deviceType = type;
    return d;
}

TEST(ReplyWiring, StartShowsTheVersionLineInTheStatusBar)
{
    DeviceConfig d = reader(0x2026);
    TagConfig tag;
    tag.name = QStringLiteral("a");
    tag.type = 4;
    tag.uid = QByteArray::fromHex("E004010203040506");
    d.tags = {tag};
    ProgramRig p(d, LinkKind::TcpServer);
    ASSERT_TRUE(p.started);
    int broadcasts = 0;
    QObject::connect(&p.app->broadcaster, &CSender::broadcast, [&](qint16 code) {
        if (code == 3)
            ++broadcasts;
    });
    p.start();

    ASSERT_TRUE(p.waitFor([&] { return !p.versionLine().isEmpty(); }))
        << p.boxes.join('\n').toStdString();
    EXPECT_EQ(p.versionLine(), "2026-V01.23-02.01 [#19896] MOX210");
    EXPECT_EQ(p.app->readerState.identity.deviceType, 0x2026);
    EXPECT_EQ(p.app->views.statusLine.text(), "version received");
    EXPECT_TRUE(p.window->lblStatus()->text().contains("version received"));
    EXPECT_EQ(broadcasts, 1);
    // The tip pops up over the version label with the model name.
    auto *view = p.window->findChild<frmTipFenster *>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Label1()->text(), "version information received\nMOX210");
    EXPECT_EQ(view->geometry().bottom() + 1, p.window->lblVersion()->mapToGlobal(QPoint(0, 0)).y());
    EXPECT_EQ(view->x(), p.window->lblVersion()->mapToGlobal(QPoint(0, 0)).x());

    // An inventory reaches the data window.
    p.app->readerCommands.requestInventory();
    ASSERT_TRUE(p.waitFor([&] { return p.app->views.data.count() > 0; }));
    EXPECT_TRUE(p.app->views.data.lineText(0).startsWith("E004010203040506"))
        << p.app->views.data.lineText(0).toStdString();
    EXPECT_TRUE(p.boxes.isEmpty()) << p.boxes.join('\n').toStdString();
}

TEST(ReplyWiring, Gen2ReaderShowsItsRegionAfterTheRegionStep)
{
    DeviceConfig d = reader(0x20D5);
    d.family = ReaderFamily::Uhf;
    d.regionCode = 0;
    ProgramRig p(d, LinkKind::TcpServer);
    ASSERT_TRUE(p.started);
    p.start();
    ASSERT_TRUE(p.waitFor([&] { return !p.versionLine().isEmpty(); }));
    EXPECT_EQ(p.versionLine(), "20D5-01.23 [#19896] JOM250  /  YEQ25 (Europe)");
    EXPECT_EQ(p.app->readerState.identity.regionCode, 0);
}

TEST(ReplyWiring, MimicryRemapsTypeAndName)
{
    ProgramRig p(reader(0x4711), LinkKind::TcpServer,
                 QStringLiteral("[Mimicry]\r\n4711=2026\r\n[Options]\r\nShowVersionTip=0\r\n"));
    ASSERT_TRUE(p.started);
    p.start();
    ASSERT_TRUE(p.waitFor([&] { return !p.versionLine().isEmpty(); }));
    // The reader's own four digits stay; type and name follow the mimicked.
    EXPECT_EQ(p.versionLine(), "4711-V01.23-02.01 [#19896] MOX210");
    EXPECT_EQ(p.app->readerState.identity.deviceType, 0x2026);
    EXPECT_EQ(p.window->findChild<frmTipFenster *>(), nullptr);
}

TEST(ReplyWiring, PortErrorsOfBothBusControlsGoToTheErrorMessageWindow)
{
    ProgramRig p(reader(0x2026), LinkKind::TcpServer);
    ASSERT_TRUE(p.started);
    p.start();
    emit p.app->connection.dc().errorDetected(1002);
    emit p.app->connection.KelvoAux().errorDetected(1004);
    auto *errors = p.window->findChild<frmErrorMessage *>();
    ASSERT_NE(errors, nullptr);
    EXPECT_TRUE(errors->isVisible());
    EXPECT_EQ(errors->text(),
              KelvoComm::errorText(1002) + "\r\n" + KelvoComm::errorText(1004) + " (aux port)\r\n");
}

TEST(ReplyWiring, ProgrammingInformationInItsMessageWindow)
{
    ProgramRig p(reader(0x2026), LinkKind::TcpServer,
                 QStringLiteral("[Options]\r\nShowVersionTip=0\r\n"));
    ASSERT_TRUE(p.started);
    p.start();
    ASSERT_TRUE(p.waitFor([&] { return !p.versionLine().isEmpty(); }));

    // The message window is modal: read it and close it once it shows.
    QString title, text;
    // The busy window may be up for less than a timer tick: watch its show
    // event instead of sampling it.
    struct ShowWatch : QObject
    {
        bool busyShown = false;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Show && qobject_cast<frmInfo *>(watched))
                busyShown = true;
            return false;
        }
    } watch;
    qApp->installEventFilter(&watch);
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<frmMessage *>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            text = box->message();
            box->accept();
        }
    });
    closer.start();
    p.app->readerProgramming.showReaderProgramming();
    closer.stop();
    qApp->removeEventFilter(&watch);

    EXPECT_TRUE(watch.busyShown);
    EXPECT_EQ(p.window->findChild<frmInfo *>(), nullptr);
    EXPECT_EQ(title, "Tavro : device configuration info");
    EXPECT_EQ(text, "\r\nThe device reported :\r\n\r\nProg-S = 12345\r\n\r\nProg-H = 298\r\n");
    EXPECT_TRUE(p.boxes.isEmpty()) << p.boxes.join('\n').toStdString();
}

TEST(ReplyWiring, AsciiModeOverAPseudoTerminal)
{
    DeviceConfig d = reader(0x2026);
    d.serialNumber = 0x00012345;
    ProgramRig p(d, LinkKind::Pty, QStringLiteral("[Options]\r\nKelvo=0\r\n"));
    ASSERT_TRUE(p.started);
    p.start();
    // The connect asks for the version: "V" sets the line and the type.
    ASSERT_FALSE(p.app->readerState.busMode);
    ASSERT_TRUE(p.app->connection.state.connectionOpen) << p.boxes.join('\n').toStdString();
    ASSERT_TRUE(p.waitFor([&] { return !p.versionLine().isEmpty(); }));
    EXPECT_EQ(p.versionLine(), "000123202600012345");
    EXPECT_EQ(p.app->readerState.identity.deviceType, 0x2026);
    EXPECT_EQ(p.app->readerState.identity.firmwareVersion, 0x123);

    // "D" fills the long-range status record and the status panel.
    p.app->readerCommands.requestReaderStatus();
    ASSERT_TRUE(p.waitFor([&] { return p.app->readerStatusPanel.timerEnabled; }));
    EXPECT_EQ(p.app->views.statusLine.text(), "status received");
    const LongRangeStatusRecord &status = p.app->readerState.longRangeStatus;
    EXPECT_FALSE(p.app->readerStatusPanel.power.text.isEmpty());
    EXPECT_EQ(p.app->readerStatusPanel.power.text,
              QLocale::system().toString(status.power / 10.0) + "W");

    // "GFF00" fills the reader configuration's register with the reader's.
    const QByteArray readerRegister = p.sim->device(0)->hfBlock();
    ASSERT_NE(p.app->readerConfiguration.configurationRegister().bytes(), readerRegister);
    p.app->readerCommands.readConfiguration();
    ASSERT_TRUE(p.waitFor([&] {
        return p.app->readerConfiguration.configurationRegister().bytes() == readerRegister;
    }));
    EXPECT_EQ(p.app->views.statusLine.text(), "configuration received");
    EXPECT_TRUE(p.boxes.isEmpty()) << p.boxes.join('\n').toStdString();
}

} // namespace
