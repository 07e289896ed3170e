#pragma once

#include <QHash>
#include <QRgb>
#include <QTextCharFormat>
#include <QTimer>
#include <QWidget>

#include <functional>

class CIniFile;
class MonitorBuffer;
class MonitorOutput;
class QPlainTextEdit;

// The monitor window: shows the monitor buffer as coloured text. The writers
// only change the buffer; this window applies the buffer's journal on a
// short timer, so a byte stream costs one document edit per pass, not one
// per byte.
class frmMonitor : public QWidget
{
    Q_OBJECT

public:
    static constexpr int RenderIntervalMs = 30;

    struct Services
    {
        std::function<bool()> busMode;
        CIniFile *ini = nullptr; // [MonitorFont]
    };

    explicit frmMonitor(MonitorOutput &output, Services services, QWidget *parent = nullptr);
    ~frmMonitor() override;

    QPlainTextEdit *txtMonitor() const { return m_text; }

    // Applies what the writers changed since the last pass.
    void renderPending();
    // Duration of the last render pass in microseconds.
    qint64 lastRenderMicros() const { return m_lastRenderUs; }

    // The popup's items.
    void mnuCopyText_Click() { copyToClipBoard(false); }
    void mnuCopyTextWithoutBraces_Click() { copyToClipBoard(true); }
    void mnuHideMonitor_Click() { emit hideRequested(); }
    void mnuPopClear_Click();
    void mnuPopFont_Click() { fontDialog(); }

    void copyToClipBoard(bool withoutBraces);
    static QString removeBraces(QString text);
    QString selectedOrAllText() const;
    QString selectedOrAllHtml() const;
    void showSelectionInCaption();
    // The description of the frame byte under a point of the text's viewport.
    QString byteInfoAt(const QPoint &viewportPos);
    void showByteInfoInCaption(const QPoint &viewportPos);
    void fontDialog();
    void loadFont();
    void applyFont(QFont font);

signals:
    void hideRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The buffer range of the selection, or all of it.
    std::pair<qsizetype, qsizetype> selectedOrAllRange() const;
    const QTextCharFormat &formatFor(QRgb colour);
    void showPopUp(const QPoint &globalPos);

    MonitorOutput &m_output;
    MonitorBuffer &m_buffer;
    Services m_services;
    QPlainTextEdit *m_text;
    QTimer m_renderTimer;
    QHash<QRgb, QTextCharFormat> m_formats;
    qint64 m_lastRenderUs = 0;
};
