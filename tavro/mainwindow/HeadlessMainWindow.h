#pragma once

#include "ConfigReplyHost.h"
#include "ConfigurationProgram.h"
#include "PlotWindow.h"
#include "ReaderStatusWindowOption.h"
#include "ReaderWindows.h"
#include "ReplyWindowView.h"
#include "StatusReplyHost.h"

#include <QString>

class TavroApp;

// The one stand-in for the main window while the program runs without one
// (the application's objects alone, as the start and connection tests build
// them). It keeps the version label, sends boxes and messages to the
// program's presenter and the bus error lines to the trace, and has no
// tip, busy dialog, configuration program or diagnostics windows: those
// answer "not shown" and do nothing. The reply wiring hands it out until
// the main window attaches its own objects.
class HeadlessMainWindow : public ReplyWindowView,
                           public ConfigurationProgram,
                           public ReaderStatusWindowOption,
                           public StatusReplyHost,
                           public ConfigReplyHost,
                           public ReaderWindows,
                           public PlotWindow
{
public:
    explicit HeadlessMainWindow(TavroApp &app)
        : m_app(app)
    {}

    // ReaderReplyHost
    bool mainWindowVisible() const override { return true; }
    void showUnexpectedData(const QString &frameHex) override;
    void showBusErrorLine(const QString &line) override;
    QString versionLabel() const override { return m_versionLabel; }
    void setVersionLabel(const QString &line) override { m_versionLabel = line; }
    void popUpVersionTip(const QString &) override {}

    // ReaderMessageWindow
    void resetCursor() override;
    void playSystemSound(const QString &name) override;
    void showMessage(const QString &title, const QString &text) override;
    void activateMainWindow() override {}

    // BusyInfoWindow
    void showBusyInfo(const QString &, const QString &) override {}
    void hideBusyInfo() override {}

    // ReplyWindowView
    void hideVersionTip() override {}
    void clearVersionLabel() override { m_versionLabel.clear(); }

    // ConfigurationProgram: found at start, but nothing starts it here.
    bool stelvaneAvailable() const override;
    void startStelvane() override {}
    bool showConfigToolMissing() override { return false; }

    // ReaderStatusWindowOption: the setting alone.
    void readerStatusWindowOptionOff() override;
    void closeReaderStatusWindowWhenOff() override;

    // StatusReplyHost, ConfigReplyHost, ReaderWindows, PlotWindow: the
    // option stands for the reader status window.
    bool readerStatusWindowOption() const override;
    bool noiseMonitorOpen() const override { return false; }
    void showDiagnosticsOrvik(const LongRangeStatusRecord &) override {}
    void showDiagnosticsMox(const LongRangeStatusRecord &) override {}
    void showDiagnosticsJom() override {}
    void showDiagnosticsKiv(const QByteArray &) override {}
    void setNoiseDiagString(const QString &) override {}
    void showNoiseLevel(bool) override {}
    void parseZubStatus(const QByteArray &) override {}
    ModuleRegisters moduleRegisters(const QByteArray &data) override;
    void showFreeChannels(const QString &) override {}
    bool statusWindowShown() const override { return false; }
    void clearStatusWindowText() override {}
    void clearFreeChannelsLabel() override {}
    void showPlot(const QByteArray &) override {}

private:
    TavroApp &m_app;
    QString m_versionLabel;
};
