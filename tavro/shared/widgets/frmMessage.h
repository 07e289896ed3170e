#pragma once

#include <QDialog>
#include <QTimer>

class QCheckBox;
class QLabel;
class QPushButton;

// A modal message window: a title, a text, an optional check box ("Don't show
// me this message again" unless the caller names it otherwise), an optional
// information icon and an OK button that can be held disabled for a while.
// After it has closed with OK the caller reads optionChecked and
// shiftPressed; both keep the values of the last close with OK.
class frmMessage : public QDialog
{
    Q_OBJECT

public:
    explicit frmMessage(QWidget *parent = nullptr);

    bool shiftPressed() const { return m_shiftPressed; }
    bool optionChecked() const { return m_optionChecked; }
    void setTitle(const QString &title);
    // The message becomes a line break followed by the text, so the text
    // starts on the label's second line.
    void setText(const QString &text);
    void moreText(const QString &text);
    void moreTextCrLF(const QString &text);
    // Holds OK (and Esc) off for the given time; then OK reads "close this
    // window", and a visible, ticked check box closes the window at once.
    void disableOkButton(qint16 disableTimeInMilliseconds);

    // The message as set, line breaks as CR LF.
    QString message() const { return m_message; }

    QLabel *lblMessage() const { return m_lblMessage; }
    QLabel *imgInfo() const { return m_imgInfo; }
    QCheckBox *chkOption() const { return m_chkOption; }
    QPushButton *OKButton() const { return m_okButton; }
    QTimer *TimerDelay() { return &m_timerDelay; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // A close request (window manager, close()) is refused while OK is held
    // and afterwards ends the window as Esc does.
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void okClicked();
    void delayElapsed();
    void showMessage();

    QLabel *m_lblMessage = nullptr;
    QLabel *m_imgInfo = nullptr;
    QCheckBox *m_chkOption = nullptr;
    QPushButton *m_okButton = nullptr;
    QTimer m_timerDelay;
    QString m_message;
    bool m_shiftPressed = false;
    bool m_optionChecked = false;
};
