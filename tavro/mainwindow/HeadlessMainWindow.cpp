/*
 * Answers a window's calls from the application's own objects: boxes go to the presenter, bus
 * error lines to the debug output, and the reader status option to the settings and the window
 * registry.
 */
#include "HeadlessMainWindow.h"

#include "DiagnosticsWindows.h"
#include "TavroApp.h"

#include <QApplication>

void HeadlessMainWindow::showUnexpectedData(const QString &frameHex)
{
    m_app.presenter(frameHex, QStringLiteral("unexpected data received"), MsgBox::OkOnly);
}

void HeadlessMainWindow::showBusErrorLine(const QString &line)
{
    m_app.debugOutput.debugPrint(line);
}

void HeadlessMainWindow::resetCursor()
{
    // setHourglass ignores an unchanged state, so a reset with no wait cursor set does nothing.
    m_app.connectionServices.setHourglass(false);
}

void HeadlessMainWindow::playSystemSound(const QString &)
{
    // Every sound name gives the same beep.
    QApplication::beep();
}

void HeadlessMainWindow::showMessage(const QString &title, const QString &text)
{
    m_app.presenter(text, title, MsgBox::OkOnly);
}

bool HeadlessMainWindow::stelvaneAvailable() const
{
    return m_app.stelvaneAvailable;
}

void HeadlessMainWindow::readerStatusWindowOptionOff()
{
    m_app.settings.showReaderStatusWindow = false;
}

void HeadlessMainWindow::closeReaderStatusWindowWhenOff()
{
    if (!m_app.settings.showReaderStatusWindow)
        m_app.windowRegistry.unload(QStringLiteral("frmReaderStatus"));
}

bool HeadlessMainWindow::readerStatusWindowOption() const
{
    return m_app.settings.showReaderStatusWindow;
}

StatusReplyHost::ModuleRegisters HeadlessMainWindow::moduleRegisters(const QByteArray &data)
{
    // A static call, so it works without a DiagnosticsWindows object.
    return DiagnosticsWindows::moduleRegistersOf(data);
}
