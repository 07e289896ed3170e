#include "ConnectionServices.h"

#include "AnsiCodec.h"
#include "ReplyWindowView.h"
#include "StatusBarView.h"
#include "TavroApp.h"

#include <QCursor>
#include <QGuiApplication>

void ConnectionServices::requestVersion()
{
    m_app.readerCommands.requestVersion();
}

void ConnectionServices::stopUserSchedule()
{
    m_app.userScheduler.stop();
}

void ConnectionServices::unloadPollingWindow()
{
    m_app.windowRegistry.unload(QStringLiteral("frmPolling"));
}

void ConnectionServices::setHourglass(bool on)
{
    // The connection handling pairs its calls, but a failure may switch the
    // pointer back twice: only a change of state touches the cursor stack.
    if (on == m_hourglass || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    m_hourglass = on;
    if (on)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::restoreOverrideCursor();
}

void ConnectionServices::showErrorLines(const QString &title, const QStringList &lines)
{
    // The program's common error window, as for the reader's errors.
    m_app.readerErrorBoxes.showErrorLines(title, lines);
}

void ConnectionServices::addErrorLine(const QString &line)
{
    // Without a window (before it is built, after it has gone) the line goes
    // to the trace, where the program's other lines are.
    if (m_app.replyWiring.attached())
        m_app.replyWiring.window().showBusErrorLine(line);
    else
        m_app.debugOutput.debugPrint(line);
}

void ConnectionServices::clearPortLabel()
{
    // The connection handling has emptied its label record; the window shows
    // it on portShown.
}

void ConnectionServices::startUhr(bool clearLabel)
{
    m_app.replyClock.startUhr(clearLabel);
}

void ConnectionServices::setCaption(const QString &caption)
{
    if (m_caption)
        m_caption(caption);
}

void ConnectionServices::clearVersionLabel()
{
    // The label is the window's: without one there is none to clear.
    if (m_app.replyWiring.attached())
        m_app.replyWiring.window().clearVersionLabel();
}

void ConnectionServices::clearAsciiReplyBuffer()
{
    m_app.asciiReplies.clear();
}

void ConnectionServices::versionsTipHide()
{
    if (m_app.replyWiring.attached())
        m_app.replyWiring.window().hideVersionTip();
}

void ConnectionServices::clearReaderStatus()
{
    m_app.readerStatusPanel.clearReaderStatus();
}

bool ConnectionServices::connectionOpen() const
{
    return m_app.connection.state.connectionOpen;
}

ConnectionType ConnectionServices::connectionType() const
{
    return m_app.connection.state.connectionType;
}

void ConnectionServices::usbResetProcedure()
{
    m_app.usb.usbResetProcedure();
}

void ConnectionServices::showNoPortSelected()
{
    m_app.readerErrorBoxes.showNoPortSelected();
}

void ConnectionServices::showDst()
{
    m_app.connection.showDst();
}

void ConnectionServices::showPort()
{
    m_app.connection.showPort();
}

void ConnectionServices::setPortToolTip(const QString &text)
{
    m_app.connection.state.portToolTip = text;
}

void ConnectionServices::loadKelvoSettings()
{
    m_app.connection.loadKelvoSettings();
}

void ConnectionServices::monitorEchoAscii(const QByteArray &line)
{
    m_app.views.monitor.monitorEchoAscii(ansi::toText(line), true);
}

void ConnectionServices::monitorEchoAsciiReceived(const QByteArray &chunk)
{
    m_app.views.monitor.monitorEchoAscii(ansi::toText(chunk), false);
}

void ConnectionServices::monitorAppendAuxByte(quint8 b)
{
    m_app.views.monitor.monitorAppendAuxByte(b);
}

void ConnectionServices::suppressSounds(bool suppress)
{
    m_app.views.sounds.suppressSounds(suppress);
}
