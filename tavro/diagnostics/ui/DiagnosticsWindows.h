#pragma once

#include "ZubMeasurementRecord.h"
#include "frmDiagnostics.h"
#include "frmNoiseMonitor.h"
#include "frmPlot.h"

#include <QObject>
#include <QPointer>

#include <functional>

class AutoLog;
class CIniFile;
class CSender;
class QMdiArea;
class QTimer;
class QWidget;
class Windows;
struct LongRangeStatusRecord;
struct ReaderIdentity;

// The diagnostics windows of the running program and the records they show:
// the reader status window (an MDI child), the noise monitor and the plot
// window (tool windows owned by the main window), and the program-wide UHF
// measurement record. The reply side reaches them through these operations;
// the main window's menu items show and unload them.
class DiagnosticsWindows : public QObject
{
    Q_OBJECT

public:
    struct Services
    {
        CIniFile *ini = nullptr;
        Windows *placement = nullptr;
        CSender *broadcaster = nullptr;
        AutoLog *log = nullptr;
        // The main window's timerNoise.
        QTimer *noiseTimer = nullptr;
        QMdiArea *mdiArea = nullptr;
        // Owner of the tool windows.
        QWidget *mainWindow = nullptr;
        // The connected reader (device type, firmware) and the long-range
        // status record of the reply side.
        const ReaderIdentity *identity = nullptr;
        const LongRangeStatusRecord *longRange = nullptr;
        std::function<void()> requestFreeChannels;
        std::function<bool(QKeyEvent *)> shortcutKey;
        std::function<bool(QKeyEvent *)> commandKey;
    };

    explicit DiagnosticsWindows(Services services, QObject *parent = nullptr);
    ~DiagnosticsWindows() override;

    // The UHF measurement record, for the whole run.
    ZubMeasurementRecord measurement;

    // ---- Reader status window ----
    void showReaderStatusWindow(bool shown);
    frmDiagnostics *statusWindow() const { return m_status; }
    bool statusWindowShown() const { return m_status != nullptr; }
    void showDiagnosticsOrvik(const LongRangeStatusRecord &record);
    void showDiagnosticsMox(const LongRangeStatusRecord &record);
    void showDiagnosticsJom();
    // A reader module's status message: a fresh record each time.
    void showDiagnosticsKiv(const QByteArray &data);
    void showFreeChannels(const QString &text);
    void clearStatusWindowText();
    void clearFreeChannelsLabel();

    // ---- Noise monitor ----
    void showNoiseMonitor(bool shown);
    frmNoiseMonitor *noiseMonitor() const { return m_noise; }
    // noiseMonitorOpen: from the end of loading until unloading.
    bool noiseMonitorOpen() const { return m_noiseOpen; }
    void setNoiseDiagString(const QString &text);
    void showNoiseLevel();

    // ---- Measurement record and module status ----
    void parseZubStatus(const QByteArray &data);
    struct ModuleRegisters
    {
        int rfMode = 0;
        int transmitPower = 0;
    };
    static ModuleRegisters moduleRegisters(const QByteArray &data);

    // ---- Plot window ----
    // Shows the window (not modal, owned by the main window) and draws the
    // message's data bytes.
    void showPlot(const QByteArray &data);
    frmPlot *plotWindow() const { return m_plot; }

    // Unloads every window (the program ends).
    void unloadAll();

signals:
    // The noise monitor opened or closed: the menu tick and the toolbar
    // button follow.
    void noiseMonitorChanged(bool open);

private:
    NoiseMonitorModel::Sources sources() const;
    qint32 deviceType() const;

    Services m_services;
    QPointer<frmDiagnostics> m_status;
    QPointer<frmNoiseMonitor> m_noise;
    QPointer<frmPlot> m_plot;
    bool m_noiseOpen = false;
};
