#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class UserCommandHistory;

// The "Command Builder": type a command (or pick one from the history) and
// send it with the plain user-command path.
class frmUserCommand : public QDialog
{
public:
    struct Setup
    {
        bool busMode = true;
        quint8 txDst = 0;
        quint8 txSrc = 0;
        // MDIForm1.shortCutSenden.
        std::function<void(const QString &)> shortCutSenden;
    };

    frmUserCommand(UserCommandHistory &history, Setup setup, QWidget *parent = nullptr);

    QComboBox *Combo1 = nullptr;
    QCheckBox *chkOnTop = nullptr;

    // "Send Command".
    void sendCommand();

private:
    UserCommandHistory &m_history;
    Setup m_setup;
};
