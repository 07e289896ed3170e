#pragma once

#include "HfDiagnosisModel.h"

#include <QWidget>

#include <functional>

class QPlainTextEdit;
class QTimer;
class ScaleCanvas;
class Windows;

// The HF diagnosis window: a bar per channel with the RF level the reader
// measured, the channel numbers and the first frequency and spacing under
// them. It polls the reader itself once a second and clears its display
// after five silent ticks; Ctrl+C copies the values as text.
class frmHfDiagnostics : public QWidget
{
    Q_OBJECT

public:
    static constexpr int PollMs = 1000;
    static constexpr char Caption[] = "HF Diagnosis (power [dBm] / channel)";

    struct Services
    {
        Windows *placement = nullptr;
        // mox.requestHfDiagnosis(0xFF): sends only in bus mode while a
        // connection is open.
        std::function<void()> request;
        // The program-wide key-down shortcuts and the one-key reader
        // commands of typed characters; true when the key was consumed.
        std::function<bool(QKeyEvent *)> shortcutKey;
        std::function<bool(QKeyEvent *)> commandKey;
    };

    explicit frmHfDiagnostics(Services services, QWidget *parent = nullptr);
    ~frmHfDiagnostics() override;

    // A reply to the request (data bytes, index 0 first).
    void neueMessung(const QByteArray &data);
    void zeichne();
    static int getMax2() { return HfDiagnosisModel::ScaleTop; }

    const HfDiagnosisModel &model() const { return m_model; }
    QTimer *pollTimer() const { return m_poll; }
    QPlainTextEdit *valuesText() const { return m_text; }
    ScaleCanvas *chart() const { return m_chart; }
    ScaleCanvas *axis() const { return m_axis; }

signals:
    void unloaded();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void tick();
    void showText();

    Services m_services;
    HfDiagnosisModel m_model;
    ScaleCanvas *m_chart = nullptr;
    ScaleCanvas *m_axis = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QTimer *m_poll = nullptr;
    bool m_saved = false;
};
