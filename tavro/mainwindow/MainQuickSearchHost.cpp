/*
 * Answers the quick device detection from the application's live connection state and carries out
 * what it asks of the main window. Its message boxes are built with this same object as their
 * window, so showing a box can lead back here for the cursor, the sound and the text.
 */
#include "MainQuickSearchHost.h"

#include "TavroApp.h"
#include "Windows.h"

#include <QApplication>
#include <QWidget>

MainQuickSearchHost::MainQuickSearchHost(TavroApp &app, QWidget *mainWindow)
    : m_app(app)
    , m_mainWindow(mainWindow)
    , m_boxes(app.readerState, this, app.presenter)
{}

bool MainQuickSearchHost::connectionOpen() const
{
    return m_app.connection.state.connectionOpen;
}

ConnectionType MainQuickSearchHost::connectionType() const
{
    return m_app.connection.state.connectionType;
}

QString MainQuickSearchHost::portToolTip() const
{
    return m_app.connection.portLabel().toolTip;
}

void MainQuickSearchHost::switchOffRouting()
{
    if (switchOffRoutingHandler)
        switchOffRoutingHandler();
    // Cleared after the handler as well, so the flag ends up false with or without a panel.
    m_app.readerState.routing.routingEnabled = false;
}

void MainQuickSearchHost::bringMainWindowToFront()
{
    // Minimised meanwhile, it comes back too.
    if (m_mainWindow)
        Windows::bringToFront(m_mainWindow);
}

void MainQuickSearchHost::resetCursor()
{
    // Qt stacks override cursors and one restore removes just one.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void MainQuickSearchHost::playSystemSound(const QString &)
{
    QApplication::beep();
}

void MainQuickSearchHost::showMessage(const QString &title, const QString &text)
{
    // Through the program's presenter, as the connection handling's boxes.
    m_app.presenter(text, title, MsgBox::Exclamation);
}
