/*
 * Stands in for the connection, the main window and the later subsystems of a start, so the start
 * sequence can run with no port and no window. The fakes hold the test's QStringList by reference,
 * so their entries interleave in call order and one list shows the order across them. The log, the
 * ini file and the settings belong to the caller and must outlive the fakes. Besides logging,
 * FakeConnection keeps the values it is given for tests to read back, and FakeView can run a
 * callback in place of the splash timer.
 */
#pragma once

#include "CIniFile.h"
#include "MainSettings.h"
#include "MainWindowView.h"
#include "StartConnection.h"
#include "StartSteps.h"
#include "modTcpSettings.h"

#include <QStringList>

// Fakes of what start-up calls, writing every call into one shared log so
// tests see the order across them.
class FakeConnection : public StartConnection
{
public:
    FakeConnection(QStringList &log, CIniFile &ini)
        : m_log(log)
        , m_ini(ini)
    {}

    void nameAuxiliaryPort() override { m_log << "nameAuxiliaryPort"; }
    void preparePortMenus(bool names) override
    {
        // The bool goes through arg() as a number, so the entry ends in 0 or 1, not in false or
        // true.
        m_log << QStringLiteral("preparePortMenus %1").arg(names);
    }
    bool usbInit() override
    {
        m_log << "usbInit";
        return usbAvailable;
    }
    void loadUsbSettings() override { m_log << "loadUsbSettings"; }
    void loadConnectionType() override
    {
        m_log << "loadConnectionType";
        // Without the key in the file the type is 1, so a test with an empty file starts from
        // that.
        connectionType = m_ini.GetNumber("Options", "connectionType", 1);
    }
    void immidiateConnect(int com, int aux) override
    {
        m_log << QStringLiteral("immidiateConnect %1 %2").arg(com).arg(aux);
    }
    void setServerMode(bool on) override
    {
        // The port is read at the time of the call, so the entry also shows what had been put into
        // tcpSettings() by then.
        m_log << QStringLiteral("setServerMode %1 %2").arg(on).arg(m_tcp.winsockLocalPort);
    }
    void checkBcc() override { m_log << "checkBcc"; }
    // The connection side reads its own [Kelvo] keys.
    void loadKelvoSettings() override
    {
        m_log << "loadKelvoSettings";
        destination = m_ini.GetNumber("Kelvo", "dst", 63);
        settings = m_ini.GetString("Kelvo", "settings", "9600,n,8,1");
    }
    void buildDstMenu() override { m_log << "buildDstMenu"; }
    // Handed out by reference and not logged: what the caller writes lands in m_tcp, where tests
    // read it back.
    modTcpSettings &tcpSettings() override { return m_tcp; }
    void applyBusLinkSettings(const BusLinkSettings &s) override
    {
        m_log << "applyBusLinkSettings";
        busLink = s;
    }
    void resetMsgCounter() override { m_log << "resetMsgCounter"; }
    void setConnectionType(int type) override
    {
        m_log << QStringLiteral("setConnectionType %1").arg(type);
        connectionType = type;
    }
    bool setSettings(const QString &text) override
    {
        m_log << QStringLiteral("setSettings %1").arg(text);
        // A leading minus plays the refused setting: the call is logged already, but settings
        // keeps its old text.
        if (text.startsWith('-'))
            return false;
        settings = text;
        return true;
    }
    void setDestination(int address) override
    {
        m_log << QStringLiteral("setDestination %1").arg(address);
        destination = address;
    }
    void stopMsgCountTimer() override { m_log << "stopMsgCountTimer"; }
    void closeAllPorts() override { m_log << "closeAllPorts"; }

    bool usbAvailable = false;
    int connectionType = 0;
    int destination = 0;
    QString settings;
    BusLinkSettings busLink;

private:
    QStringList &m_log;
    CIniFile &m_ini;
    modTcpSettings m_tcp;
};

// The later subsystems' part of the start: every step logs its name (the
// user buttons with their count).
inline StartSteps fakeSteps(QStringList &log, const MainSettings &settings)
{
    StartSteps steps;
    // Each lambda copies its step, since the loop variable ends with its round, but refers to the
    // shared log.
    for (const StartStep step :
         {StartStep::LoadUserCommandList, StartStep::ShowDataWindow, StartStep::ShowToolWindows,
          StartStep::ShowBigCounter, StartStep::ShowHttpWindow, StartStep::ApplyAutoLog,
          StartStep::ReloadToolbarChoices, StartStep::UnloadHobSettings, StartStep::HttpServerOff,
          StartStep::UnloadToolWindows, StartStep::SaveUserCommandList})
        steps.add(step, [&log, step] { log << StartSteps::name(step); });
    // The settings are captured by reference, so the number is read when the step runs, not when
    // it is added: 16 buttons then log "createUserButtons 15".
    steps.add(StartStep::CreateUserButtons, [&log, &settings] {
        log << QStringLiteral("createUserButtons %1").arg(settings.numUserButtons - 1);
    });
    return steps;
}

class FakeView : public MainWindowView
{
public:
    explicit FakeView(QStringList &log)
        : m_log(log)
    {}

    void setWindowCaption(const QString &caption) override { m_log << "setCaption " + caption; }
    void showSplash() override { m_log << "showSplash"; }
    // The splash closes when its timer ends: here at once.
    void startSplashTimer() override
    {
        m_log << "startSplashTimer";
        // An empty std::function throws when called, hence the check. The callback runs before
        // startSplashTimer() returns.
        if (onSplashTimer)
            onSplashTimer();
    }
    void setUsbMenuEnabled(bool on) override { m_log << QStringLiteral("usbMenu %1").arg(on); }
    void restorePlacement() override { m_log << "restorePlacement"; }
    void savePlacement() override { m_log << "savePlacement"; }
    void showMainWindow() override { m_log << "showMainWindow"; }
    void setSoundIconVisible(bool) override {}

    std::function<void()> onSplashTimer;

private:
    QStringList &m_log;
};
