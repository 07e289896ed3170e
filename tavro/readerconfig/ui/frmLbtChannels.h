#pragma once

#include <QDialog>

#include <array>

class QListWidget;
class QPushButton;

// The channels that take part in listen-before-talk: a list of the 12
// channels with a check box each. The caller sets `ok` to false and the mask,
// shows the window and, when `ok` is true afterwards, takes the mask back.
class frmLbtChannels : public QDialog
{
    Q_OBJECT
public:
    explicit frmLbtChannels(QWidget *owner);

    bool ok = false;
    // Bits 0 to 11: channel i ticked.
    qint16 selectionMask() const { return m_mask; }
    void setSelectionMask(qint16 mask);

    QListWidget *lbChannels = nullptr;
    std::array<QPushButton *, 2> cmdSelectAll{}; // "All", "None"
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdCancel = nullptr;

    void accept() override;

private:
    void tickAll(bool on);

    qint16 m_mask = 0;
};
