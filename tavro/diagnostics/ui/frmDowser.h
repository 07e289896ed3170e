#pragma once

#include "TagFinderModel.h"

#include <QDialog>

#include <array>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;
class Windows;

// The tag finder ("Dowser"): the reader sweeps its power upwards after each
// soft trigger and reports where it switched RF off; the lower, the closer
// the tag. The window shows the power as a number and a bar, sounds a tone
// whose pitch rises as the power falls, and narrows the sweep through up to
// three steps while the tag answers, widening it again when it is lost.
class frmDowser : public QDialog
{
    Q_OBJECT

public:
    static constexpr int FlashMs = 500;

    struct Services
    {
        // A configuration message, then up to `seconds` for any reply.
        std::function<void(const TagFinderModel::Message &, double seconds)> sendAndWaitAny;
        // A selection message through the send-and-wait with "invalid data"
        // accepted (the cancel flag and the reply flag cleared first).
        std::function<void(const TagFinderModel::Message &)> sendSelection;
        // Waits, letting events run, until the condition holds.
        std::function<void(const std::function<bool()> &)> waitUntil;
        // cancelRequested.
        std::function<void(bool)> setCancel;
        // The main window's serial numbers (newest first).
        std::function<QStringList()> serialNumbers;
        // The speaker beep.
        std::function<void(int hz, int ms)> beep;
        // Where the window opens and what it stores when it closes (none:
        // where the window system puts it, nothing stored).
        Windows *placement = nullptr;
    };

    explicit frmDowser(Services services, QWidget *parent = nullptr);
    ~frmDowser() override;

    // finderRunning.
    bool running() const { return m_running; }
    void msgPowerStep(int power);
    void msgPowerOff(int power);
    // The broadcaster's codes: 1 and 2 mark the sweep as one with a read.
    void broadcast(int code);
    // GO: runs until cancel, singleshot or closing.
    void runFinder();
    void cancelFinder();
    void refreshList();
    void select();

    const TagFinderModel &model() const { return m_model; }
    QPushButton *goButton() const { return m_go; }
    QCheckBox *singleShotBox() const { return m_singleShot; }
    QCheckBox *soundBox() const { return m_sound; }
    QComboBox *serialBox() const { return m_serial; }
    QLabel *powerLabel() const { return m_power; }
    QListWidget *logList() const { return m_log; }
    QLineEdit *stepField(int step, int field) const { return m_fields[step][field]; }
    // The bar turned red (a sweep ended beyond its range); it stays red.
    bool barRed() const { return m_barRed; }
    void setStepCount(int count);

signals:
    // Closed (the window itself may go a little later).
    void unloaded();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void addLog(const QString &line);
    void readSteps();
    void switchToMaxPower();
    void applyPendingSwitch();
    void switchToStep(int n);
    void markStep(int n);
    void showBar(double fraction);
    void savePlacement();

    Services m_services;
    TagFinderModel m_model;
    QGroupBox *m_stepFrames[3] = {};
    std::array<std::array<QLineEdit *, 5>, 3> m_fields{};
    QButtonGroup *m_steps = nullptr;
    QComboBox *m_serial = nullptr;
    QListWidget *m_log = nullptr;
    QPushButton *m_go = nullptr;
    QPushButton *m_cancel = nullptr;
    QCheckBox *m_sound = nullptr;
    QCheckBox *m_singleShot = nullptr;
    QLabel *m_power = nullptr;
    QFrame *m_bar = nullptr;
    QFrame *m_barReference = nullptr;
    QTimer *m_flash = nullptr;
    bool m_running = false;
    bool m_closing = false;
    bool m_unloadedSent = false;
    // The GO loop runs (the window waits for it before it goes).
    bool m_inLoop = false;
    bool m_barRed = false;
    // The switch the last "POWER OFF" asked for: 0 none, -1 full power,
    // 1 to 3 a step.
    int m_pendingSwitch = 0;
};
