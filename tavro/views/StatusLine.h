#pragma once

#include "ReaderStatusLine.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class MonitorOutput;
class SoundEvents;

// The label that shows the status line; the window implements it.
class StatusLineView
{
public:
    virtual ~StatusLineView() = default;
    virtual void setStatusText(const QString &text) = 0;
    // Bold (true) or the normal style.
    virtual void setStatusHighlight(bool on) = 0;
};

// The main window's status line: the latest status or error text, bold for
// two seconds, with the event's sound, the monitor annotation and, as
// configured, the error or success box.
class StatusLine : public QObject, public ReaderStatusLine
{
    Q_OBJECT

public:
    static constexpr int HighlightMs = 2000; // Timer1
    static constexpr int IconSuccess = 1;
    static constexpr int IconError = 2;

    struct Settings
    {
        bool showErrorBox = false;   // [Options] "ShowErrorBox"
        bool showSuccessBox = false; // [Options] "ShowSuccessBox"
    };

    struct Services
    {
        StatusLineView *view = nullptr;
        SoundEvents *sounds = nullptr;
        MonitorOutput *monitor = nullptr;
        // The polling window's bus address scan runs (no error box then).
        std::function<bool()> detectionRunning;
        std::function<void()> closeBusyDialog;
        // The modal error or success box (icon 2 or 1).
        std::function<void(const QString &text, int icon)> showBox;
    };

    explicit StatusLine(Settings &settings, QObject *parent = nullptr);
    void setServices(Services services) { m_services = std::move(services); }
    const Services &services() const { return m_services; }

    void showAck(const QString &text, int sound) override;
    void showError(const QString &text, int sound) override;
    void showSuccess(const QString &text, int sound) override;
    void setAckHighlight(bool on);
    void suppressMessageBoxes(bool suppress);
    // Timer1's tick: stops the timer and ends the bold style.
    void timer1Tick();

    const QString &text() const { return m_text; }
    bool highlighted() const { return m_highlight; }
    QTimer &timer1() { return m_timer1; }

private:
    void box(const QString &text, int icon);

    Settings &m_settings;
    Services m_services;
    QTimer m_timer1;
    QString m_text;
    bool m_highlight = false;
    Settings m_saved;
};
