#pragma once

#include "ConfigReplies.h"
#include "RegionStep.h"

#include <QMetaObject>
#include <QTimer>

class ConfigReplyHost;
class ConfigurationProgram;
class PlotWindow;
class ReaderStatusWindowOption;
class ReaderWindows;
class ReplyWindowView;
class StatusReplyHost;
class TavroApp;
struct MainSettings;

// Attaches the reply side to the running program: the bus reply dispatcher
// hears the reader bus control, the ASCII replies the plain serial port, and
// every reply object (and the reader commands, the error boxes, the
// programming information) is handed the owners of the roles it needs. It
// answers no role itself.
// The owners: the status line is the views' StatusLine; the data window's
// lines, serial numbers and sounds are the views'; polling and detection the
// bus devices'; the register and its window the reader configuration's; the
// UHF image modZub's; the concentrator's configuration modHob's; the
// diagnostics windows and the EPC decoding the application's
// diagnosticsAndEpc; the trace, the broadcaster,
// the AutoLog and the stress-test timer (user scheduler) the application's;
// the enabling rules the connection services'; the windows that do not fit a
// reader the window registry's; the region step its own timer's. The main
// window attaches the rest (its reply view, the configuration program's
// starter, the reader status window option, the diagnostics windows). The
// reader's replies are taken only while a window is attached: before it and
// after it is gone nothing could show them.
class ReplyWiring
{
public:
    // What the main window owns of the reply side's roles.
    struct WindowRoles
    {
        ReplyWindowView *view = nullptr;
        ConfigurationProgram *stelvane = nullptr;
        ReaderStatusWindowOption *statusWindowOption = nullptr;
        StatusReplyHost *status = nullptr;
        ConfigReplyHost *config = nullptr;
        ReaderWindows *diagnostics = nullptr;
        PlotWindow *plot = nullptr;
    };

    explicit ReplyWiring(TavroApp &app);
    ~ReplyWiring();

    ReplyWiring(const ReplyWiring &) = delete;
    ReplyWiring &operator=(const ReplyWiring &) = delete;

    // The main window's role owners, every one set: the reply side reaches
    // them and the reader's replies are taken from now on. detachWindow
    // stops taking them, before the window goes.
    void attachWindow(const WindowRoles &roles);
    void detachWindow();
    bool attached() const { return m_attached; }
    // The role owners the reply side reaches while a window is attached.
    const WindowRoles &roles() const { return m_roles; }
    ReplyWindowView &window() const { return *m_roles.view; }
    ConfigurationProgram &configurationProgram() const { return *m_roles.stelvane; }

    // Takes the reply handlers' settings from the loaded main settings.
    void applySettings(const MainSettings &settings);

    // The status panel's clear timer (TimerReaderStatusAnzeige).
    QTimer &statusPanelTimer() { return m_statusPanelTimer; }

private:
    TavroApp &m_app;
    // Hands the current role owners to every object of the reply side.
    void wire();

    WindowRoles m_roles;
    bool m_attached = false;
    RegionStepTimer m_regionStep;
    QMetaObject::Connection m_asciiConnection;
    QTimer m_statusPanelTimer;
};
