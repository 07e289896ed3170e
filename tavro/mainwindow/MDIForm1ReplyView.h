#pragma once

#include "ReplyWindowView.h"
#include "frmErrorMessage.h"
#include "frmInfo.h"
#include "frmTipFenster.h"

#include <QPointer>

class QLabel;
class QMainWindow;
class Windows;
struct CancelState;

// The main window as the reply side sees it: the status bar's version label
// with its tip, the error-message window and the message window.
class MDIForm1ReplyView : public ReplyWindowView
{
public:
    MDIForm1ReplyView(QMainWindow *window, QLabel *lblVersion, Windows *windows,
                      CancelState &cancel);
    ~MDIForm1ReplyView() override;

    bool windowVisible() const override;
    QString versionLabel() const override;
    void setVersionLabel(const QString &line) override;
    void popUpVersionTip(const QString &modelName) override;
    void hideVersionTip() override;
    void showBusErrorLine(const QString &line) override;
    void showMessage(const QString &title, const QString &text, bool infoImage) override;
    void activateMainWindow() override;
    void showBusyInfo(const QString &caption, const QString &status) override;
    void hideBusyInfo() override;

    frmTipFenster *tip() const { return m_tip; }

private:
    QMainWindow *m_window;
    QLabel *m_lblVersion;
    Windows *m_windows;
    CancelState &m_cancel;
    QPointer<frmInfo> m_busy;
    QPointer<frmTipFenster> m_tip;
    QPointer<frmErrorMessage> m_errors;
};
