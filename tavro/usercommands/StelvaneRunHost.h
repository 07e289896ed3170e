#pragma once

#include "StelvaneCommandLine.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// What the start of the configuration program needs of the main window, the
// bus control and the tool windows. The main window implements it; tests use
// a fake.
class StelvaneRunHost
{
public:
    virtual ~StelvaneRunHost() = default;

    // The program is stopping (a stop signal, the main window's close): a
    // start not yet made is abandoned, and nothing closed for it reopens.
    virtual bool stopping() const = 0;
    // One reading of the Shift key.
    virtual bool shiftHeld() = 0;
    // mox.sendBusCommand (command, data).
    virtual void sendBusCommand(quint8 command, const QByteArray &data) = 0;
    // The start notice; true when "Don't show me this message again" was
    // ticked.
    virtual bool showStelvaneNotice() = 0;
    // Writes [Stelvane] "ShowStartMessage".
    virtual void saveStelvaneSettings(const StelvaneSettings &settings) = 0;
    // FFT, noise monitor, HF diagnosis, UHF read/write, UHF configuration.
    virtual void unloadToolWindows() = 0;
    virtual bool pollingWindowOpen() const = 0;
    virtual void unloadPollingWindow() = 0;
    // Shown again after the program, without asking for the activation.
    virtual void showPollingWindow() = 0;
    // modFileVersion.isFileVersionAbove24 on the program file.
    virtual bool fileVersionAbove24(const QString &path) = 0;
    virtual void debugPrint(const QString &text) = 0;
    virtual StelvaneConnection connection() const = 0;
    // The local-port global ([Winsock] "LocalPort") and the bridge.
    virtual qint32 localPortGlobal() const = 0;
    virtual void setLocalPortGlobal(qint32 port) = 0;
    virtual bool serverMode() const = 0;
    // MDIForm1.setServerMode: also hands the local-port global to the bridge.
    virtual void setServerMode(bool on) = 0;
    virtual void toggleComPort() = 0;
    // modShellWait.shellAndWait; false when the program could not start.
    // The program path and its arguments come apart (a folder with blanks
    // stays one path); `commandLine` is their text as the trace shows it.
    // A stop ends the wait at once and leaves the program running.
    // `programEnded` runs once the program has ended and the main window and
    // the windows hidden with it are back, before the main window is
    // activated; not when the program could not start, nor after a stop.
    virtual bool shellAndWait(const QString &program, const QStringList &arguments,
                              const QString &commandLine, qint16 showCode,
                              const std::function<void()> &programEnded) = 0;
};
