#pragma once

#include "StelvaneRunHost.h"

#include <QPointer>

#include <functional>

class BusDevicesWindows;
class QWidget;
class TavroApp;

// The main window's side of starting the configuration program: the key
// state, the notice, the polling window, the main connection and its TCP
// bridge, and the start with the main window hidden (modShellWait).
class MainStelvaneHost : public StelvaneRunHost
{
public:
    MainStelvaneHost(TavroApp &app, QWidget *mainWindow, BusDevicesWindows &busWindows);

    // MDIForm1.clearWindows, run after the program ends while the main
    // window was hidden.
    std::function<void()> clearWindows;

    // mox.showConfigToolMissing: true when Shift was held as OK was pressed.
    bool showConfigToolMissing();

    // StelvaneRunHost
    bool stopping() const override;
    bool shiftHeld() override;
    void sendBusCommand(quint8 command, const QByteArray &data) override;
    bool showStelvaneNotice() override;
    void saveStelvaneSettings(const StelvaneSettings &settings) override;
    void unloadToolWindows() override;
    bool pollingWindowOpen() const override;
    void unloadPollingWindow() override;
    void showPollingWindow() override;
    bool fileVersionAbove24(const QString &path) override;
    void debugPrint(const QString &text) override;
    StelvaneConnection connection() const override;
    qint32 localPortGlobal() const override;
    void setLocalPortGlobal(qint32 port) override;
    bool serverMode() const override;
    void setServerMode(bool on) override;
    void toggleComPort() override;
    bool shellAndWait(const QString &program, const QStringList &arguments,
                      const QString &commandLine, qint16 showCode,
                      const std::function<void()> &programEnded) override;

private:
    TavroApp &m_app;
    QPointer<QWidget> m_mainWindow;
    BusDevicesWindows &m_busWindows;
    // Whether the bus window was minimised when it closed for the
    // configuration program.
    bool m_pollingWindowMinimised = false;
};
