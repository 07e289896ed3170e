#pragma once

#include "MsgBox.h"
#include "ReplyWindowView.h"
#include "frmErrorMessage.h"
#include "frmInfo.h"
#include "frmTipFenster.h"

#include <QElapsedTimer>
#include <QPointer>

#include <functional>
#include <memory>

class ConnectionServices;
class WaitClock;
class QLabel;
class QMainWindow;
class Windows;
struct CancelState;

// The main window as the reply side sees it: the status bar's version label
// with its tip, the error-message window, the message window, the busy
// dialog, the pointer and the system sounds.
class MDIForm1ReplyView : public ReplyWindowView
{
public:
    struct Parts
    {
        QMainWindow *window = nullptr;
        QLabel *lblVersion = nullptr;
        Windows *windows = nullptr;
        CancelState *cancel = nullptr;
        // The program's boxes (unexpected data).
        MsgBox::Presenter presenter;
        // The main window's hourglass.
        ConnectionServices *cursor = nullptr;
        // The time between updates of the version tip; none: the steady
        // clock.
        const WaitClock *clock = nullptr;
        // While the configuration program runs, and on the way back until
        // the window system has given the activation the way back asked
        // for, the tip leaves the activation alone; none: never.
        std::function<bool()> configurationProgramRunning;
    };

    // A tip that shows is updated by a further version at most this often
    // (a device that answers versions in a stream would otherwise keep the
    // window system busy); the versions between go to the label only.
    static constexpr qint64 TipUpdateMs = 250;

    explicit MDIForm1ReplyView(Parts parts);
    ~MDIForm1ReplyView() override;

    // ReaderReplyHost
    bool mainWindowVisible() const override;
    void showUnexpectedData(const QString &frameHex) override;
    void showBusErrorLine(const QString &line) override;
    QString versionLabel() const override;
    void setVersionLabel(const QString &line) override;
    void popUpVersionTip(const QString &modelName) override;

    // ReaderMessageWindow
    void resetCursor() override;
    // The desktop's alert sound (no named system sounds here).
    void playSystemSound(const QString &name) override;
    void showMessage(const QString &title, const QString &text) override;
    void showPlainMessage(const QString &title, const QString &text) override;
    void activateMainWindow() override;

    // BusyInfoWindow
    void showBusyInfo(const QString &caption, const QString &status, Cancel cancel) override;
    void hideBusyInfo() override;

    // ReplyWindowView
    void hideVersionTip() override;
    void clearVersionLabel() override;

    frmTipFenster *tip() const { return m_tip; }

private:
    class ShownWindowWatch;

    void message(const QString &title, const QString &text, bool infoImage);

    qint64 nowMs() const;

    Parts m_parts;
    QElapsedTimer m_steady;
    // When the tip was shown or updated last.
    qint64 m_tipShownMs = 0;
    QPointer<frmInfo> m_busy;
    QPointer<frmTipFenster> m_tip;
    QPointer<frmErrorMessage> m_errors;
    // The window of ours shown last that takes the keyboard, until the
    // window system has given the keyboard anywhere.
    std::unique_ptr<ShownWindowWatch> m_shown;
};
