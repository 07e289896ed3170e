#pragma once

#include "SweepTestModel.h"

#include <QWidget>

#include <functional>

class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class ScaleCanvas;
class Windows;

// The power-sweep read test: a soft trigger starts the reader's sweep; each
// status message begins a step at its power, the tag reads count in the
// current step, and the status with RF off ends the test. The steps are
// listed as a table and drawn as bars.
class frmSweapTest : public QWidget
{
    Q_OBJECT

public:
    struct Services
    {
        Windows *placement = nullptr;
        // mox.softTriggerOn.
        std::function<void()> softTriggerOn;
        // cancelRequested := False.
        std::function<void()> clearCancel;
        // ModFehlerAnzeigen.showPowerSweepError.
        std::function<void()> showPowerSweepError;
        std::function<bool(QKeyEvent *)> shortcutKey;
    };

    explicit frmSweapTest(Services services, QWidget *parent = nullptr);
    ~frmSweapTest() override;

    // sweepTestRunning.
    bool running() const { return m_model.running(); }
    void newSweap(int transmitPower);
    void newRead();
    void stopTest(bool manualStop);
    void zeichne();

    const SweepTestModel &model() const { return m_model; }
    QPushButton *startButton() const { return m_start; }
    QPushButton *stopButton() const { return m_stop; }
    QPlainTextEdit *resultText() const { return m_text; }
    ScaleCanvas *chart() const { return m_chart; }

signals:
    void unloaded();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void startTest();
    void showRunState();
    void enableControls(bool enabled);
    void showText();

    Services m_services;
    SweepTestModel m_model;
    QPushButton *m_start = nullptr;
    QPushButton *m_stop = nullptr;
    QGroupBox *m_chartFrame = nullptr;
    QGroupBox *m_textFrame = nullptr;
    ScaleCanvas *m_chart = nullptr;
    ScaleCanvas *m_labels = nullptr;
    QPlainTextEdit *m_text = nullptr;
    bool m_saved = false;
};
