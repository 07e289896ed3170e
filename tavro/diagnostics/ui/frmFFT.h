#pragma once

#include "FftModel.h"
#include "MsgBox.h"

#include <QWidget>

#include <functional>

class CIniFile;
class QCheckBox;
class QComboBox;
class QFrame;
class QPushButton;
class QTimer;
class ScaleCanvas;
class Windows;

// The spectrum window: every 500 ms one spectrum read-out from the reader's
// measurement application, drawn as lines, dots, bars or bubbles, linear or
// in decibels, with the peak's frequency and cursor lines under the pointer.
class frmFFT : public QWidget
{
    Q_OBJECT

public:
    static constexpr int TickMs = 500;

    struct Services
    {
        CIniFile *ini = nullptr;
        Windows *placement = nullptr;
        FftMeasurement *measurement = nullptr;
        MsgBox::Presenter presenter;
        QString programTitle = QStringLiteral("Tavro");
        // cancelRequested := True.
        std::function<void()> setCancel;
        std::function<void()> clearCancel;
        // Bus command 1 without data.
        std::function<void()> sendReset;
        // The channel and the sample rate (modZub's fftChannel and
        // fftSampleRate), kept for the whole run.
        quint8 *channel = nullptr;
        qint32 *sampleRate = nullptr;
    };

    explicit frmFFT(Services services, QWidget *parent = nullptr);
    ~frmFFT() override;

    // Write-only: kHz per point from the sample rate.
    void setAbtastRate(float khz) { m_model.setAbtastRate(khz); }
    qint32 fftPunkt(int index) const { return m_model.fftPunkt(index); }
    void setFftPunkt(int index, qint32 value) { m_model.setFftPunkt(index, value); }
    void drawFFT();
    // One tick of the timer: a measurement, and the drawing when it asks.
    void tick();
    // The program closes the window: no question.
    void unloadQuietly();

    FftModel &model() { return m_model; }
    QTimer *timer() const { return m_timer; }
    ScaleCanvas *chart() const { return m_chart; }
    QFrame *optionsPanel() const { return m_options; }
    QComboBox *channelBox() const { return m_channel; }
    QComboBox *rateBox() const { return m_rate; }
    QComboBox *styleBox() const { return m_style; }
    QComboBox *drawWidthBox() const { return m_width; }
    QCheckBox *peakBox() const { return m_peak; }
    QCheckBox *dbBox() const { return m_db; }
    // The peak of the last drawing (-1 when none) and its label text.
    const FftModel::Peak &lastPeak() const { return m_peakFound; }
    QString peakText() const { return m_peakText; }
    // HideMonitor: the monitor item is disabled while the window is open.
    bool hidesMonitor() const { return m_hideMonitor; }

signals:
    // Closed (the window itself may go a little later).
    void unloaded();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void saveChannelAndRate();
    void pointerAt(QPointF device);

    Services m_services;
    FftModel m_model;
    ScaleCanvas *m_chart = nullptr;
    QFrame *m_options = nullptr;
    QComboBox *m_channel = nullptr;
    QComboBox *m_rate = nullptr;
    QComboBox *m_style = nullptr;
    QComboBox *m_width = nullptr;
    QCheckBox *m_peak = nullptr;
    QCheckBox *m_db = nullptr;
    QCheckBox *m_vcursor = nullptr;
    QCheckBox *m_hcursor = nullptr;
    QFrame *m_hline = nullptr;
    QFrame *m_vline = nullptr;
    QTimer *m_timer = nullptr;
    int m_styleIndex = 0;
    int m_drawWidth = 1;
    bool m_activated = false;
    bool m_quiet = false;
    bool m_saved = false;
    bool m_hideMonitor = true;
    bool m_inTick = false;
    bool m_closePending = false;
    bool m_unloadedSent = false;
    FftModel::Peak m_peakFound;
    QString m_peakText;
};
