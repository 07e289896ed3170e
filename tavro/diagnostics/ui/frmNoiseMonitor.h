#pragma once

#include "NoiseMonitorModel.h"

#include <QTimer>
#include <QWidget>

#include <functional>

class AutoLog;
class CIniFile;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class ScaleCanvas;
class Windows;

// The noise monitor: a tool window with the bar chart of the last 40 noise
// samples, the latest values, the current sample, power, temperature and the
// long-range reader's flag texts. It switches the main window's noise timer
// on while it is open and sets its interval; the status replies reach it
// through setDiagString and ShowNoiseLevel.
class frmNoiseMonitor : public QWidget
{
    Q_OBJECT

public:
    struct Services
    {
        CIniFile *ini = nullptr;
        Windows *placement = nullptr;
        // The main window's timerNoise.
        QTimer *noiseTimer = nullptr;
        AutoLog *log = nullptr;
        // The device and the records a sample is taken from.
        std::function<NoiseMonitorModel::Sources()> sources;
    };

    static constexpr int FlashMs = 200;
    static constexpr char Caption[] = "Noise Monitor";
    static constexpr char CaptionLogOff[] = "Noise monitor";

    explicit frmNoiseMonitor(Services services, QWidget *parent = nullptr);
    ~frmNoiseMonitor() override;

    void setDiagString(const QString &text) { m_model.diagString = text; }
    void ShowNoiseLevel();
    // Shows the "power" frame only for the long-range reader.
    void anzeigeFilter();

    // Timer2's tick: the newest bar loses its white outline.
    void timer2Tick();
    QTimer &flashTimer() { return m_timer2; }

    const NoiseMonitorModel &model() const { return m_model; }
    ScaleCanvas *chart() const { return m_chart; }
    QComboBox *modeBox() const { return m_cbDisplay; }
    QComboBox *limitBox() const { return m_cbMax; }
    QComboBox *intervalBox() const { return m_cbInterval; }
    QCheckBox *writeLogBox() const { return m_chkWriteLog; }
    QLabel *sampleLabel() const { return m_lblSample; }
    QLabel *valueLabel(int i) const { return m_lblWert[i]; }
    QLabel *powerLabel() const { return m_lblPower; }
    QLabel *temperatureLabel() const { return m_lblTemp; }
    QLabel *flagLabel() const { return m_lblText; }
    QGroupBox *powerFrame() const { return m_fraPower; }
    QColor chartFill() const { return m_fill; }

signals:
    // The window is closing: the main window releases "noisemon", takes the
    // tick off its menu entry and clears its open flag.
    void unloaded();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildFace();
    void load();
    void modeChosen(int index);
    void intervalChosen(int index);
    void limitChosen(int index);
    void applyScale();
    void drawSlot(int slot, bool flash);
    void redrawAll(bool flash);
    void writeLogChanged(bool on);
    void applyColours();
    int iniIndex(const char *key, int defaultIndex, int count) const;
    void writeIni(const char *key, int index);

    Services m_services;
    NoiseMonitorModel m_model;
    QTimer m_timer2;
    QColor m_fill;
    QGroupBox *m_fraNoise = nullptr;
    QGroupBox *m_fraPower = nullptr;
    ScaleCanvas *m_chart = nullptr;
    QComboBox *m_cbMax = nullptr;
    QComboBox *m_cbDisplay = nullptr;
    QComboBox *m_cbInterval = nullptr;
    QCheckBox *m_chkWriteLog = nullptr;
    QLabel *m_lblWert[4] = {};
    QLabel *m_lblSample = nullptr;
    QLabel *m_lblPower = nullptr;
    QLabel *m_lblTemp = nullptr;
    QLabel *m_lblText = nullptr;
    bool m_closed = false;
};
