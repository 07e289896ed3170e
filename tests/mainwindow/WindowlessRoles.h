#pragma once

#include "ConfigReplyHost.h"
#include "ConfigurationProgram.h"
#include "DiagnosticsWindows.h"
#include "PlotWindow.h"
#include "ReaderStatusWindowOption.h"
#include "ReaderWindows.h"
#include "ReplyWindowView.h"
#include "StatusReplyHost.h"
#include "TavroApp.h"

#include <QApplication>

#include <QString>

// For tests that build the application's objects without the main window:
// a quiet stand-in for the window's roles, attached to the reply side for
// its lifetime. It keeps the version label, sends boxes and messages to the
// program's presenter and the bus error lines to the trace; it has no tip,
// busy dialog, configuration program or diagnostics windows.
class WindowlessRoles : public ReplyWindowView,
                        public ConfigurationProgram,
                        public ReaderStatusWindowOption,
                        public StatusReplyHost,
                        public ConfigReplyHost,
                        public ReaderWindows,
                        public PlotWindow
{
public:
    explicit WindowlessRoles(TavroApp &app)
        : m_app(app)
    {
        m_app.replyWiring.attachWindow({this, this, this, this, this, this, this});
    }
    ~WindowlessRoles() override { m_app.replyWiring.detachWindow(); }
    WindowlessRoles(const WindowlessRoles &) = delete;
    WindowlessRoles &operator=(const WindowlessRoles &) = delete;

    // ReaderReplyHost
    bool mainWindowVisible() const override { return true; }
    void showUnexpectedData(const QString &frameHex) override
    {
        m_app.presenter(frameHex, QStringLiteral("unexpected data received"), MsgBox::OkOnly);
    }
    void showBusErrorLine(const QString &line) override { m_app.debugOutput.debugPrint(line); }
    QString versionLabel() const override { return m_versionLabel; }
    void setVersionLabel(const QString &line) override { m_versionLabel = line; }
    void popUpVersionTip(const QString &) override {}

    // ReaderMessageWindow
    void resetCursor() override { m_app.connectionServices.setHourglass(false); }
    void playSystemSound(const QString &) override { QApplication::beep(); }
    void showMessage(const QString &title, const QString &text) override
    {
        m_app.presenter(text, title, MsgBox::OkOnly);
    }
    void activateMainWindow() override {}

    // BusyInfoWindow
    void showBusyInfo(const QString &, const QString &, Cancel) override {}
    void hideBusyInfo() override {}

    // ReplyWindowView
    void hideVersionTip() override {}
    void clearVersionLabel() override { m_versionLabel.clear(); }

    // ConfigurationProgram: found at start, but nothing starts it here.
    bool stelvaneAvailable() const override { return m_app.stelvaneAvailable; }
    void startStelvane() override {}
    bool showConfigToolMissing() override { return false; }

    // ReaderStatusWindowOption: the setting alone.
    void readerStatusWindowOptionOff() override { m_app.settings.showReaderStatusWindow = false; }
    void closeReaderStatusWindowWhenOff() override
    {
        if (!m_app.settings.showReaderStatusWindow)
            m_app.windowRegistry.unload(QStringLiteral("frmReaderStatus"));
    }

    // StatusReplyHost, ConfigReplyHost, ReaderWindows, PlotWindow: the
    // option stands for the reader status window.
    bool readerStatusWindowOption() const override { return m_app.settings.showReaderStatusWindow; }
    bool noiseMonitorOpen() const override { return false; }
    void showDiagnosticsOrvik(const LongRangeStatusRecord &) override {}
    void showDiagnosticsMox(const LongRangeStatusRecord &) override {}
    void showDiagnosticsJom() override {}
    void showDiagnosticsKiv(const QByteArray &) override {}
    void setNoiseDiagString(const QString &) override {}
    void showNoiseLevel(bool) override {}
    void parseZubStatus(const QByteArray &) override {}
    ModuleRegisters moduleRegisters(const QByteArray &data) override
    {
        return DiagnosticsWindows::moduleRegistersOf(data);
    }
    void showFreeChannels(const QString &) override {}
    bool statusWindowShown() const override { return false; }
    void clearStatusWindowText() override {}
    void clearFreeChannelsLabel() override {}
    void showPlot(const QByteArray &) override {}

private:
    TavroApp &m_app;
    QString m_versionLabel;
};
