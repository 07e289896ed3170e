#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;

// The "button configuration" dialog of a user command button: caption,
// command and the presets of the protocol mode.
class frmButton : public QDialog
{
public:
    static constexpr int MinimumWidth = 360;

    frmButton(bool busMode, const QString &caption, const QString &command,
              QWidget *parent = nullptr);

    bool accepted() const { return m_accepted; }
    QString caption() const;
    QString command() const;

    QLineEdit *txtCaption = nullptr;
    QLineEdit *txtCommand = nullptr;
    QComboBox *cbCommand = nullptr;

private:
    bool m_accepted = false;
};
