#pragma once

#include "MsgBox.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

class CHob;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Windows;
class modHob;

// The concentrator settings window: reading time, filter time and the four
// active-reader switches of the program's CHob, with GET, SET and RESET.
// A thin window over HobSettingsForm; it unloads (is deleted) when closed.
class frmHobSettings : public QWidget
{
    Q_OBJECT

public:
    struct Services
    {
        // GET: the configuration request of the reader commands, whose
        // scheme-id reply brings the window back.
        std::function<void()> readConfiguration;
        // RESET after the operator's Yes.
        std::function<void()> resetToFactorySettings;
        // The configuration program: whether it is installed, and its start.
        std::function<bool()> stelvaneAvailable;
        std::function<void()> startStelvane;
        MsgBox::Presenter presenter = MsgBox::defaultPresenter();
        Windows *windows = nullptr;
    };

    frmHobSettings(CHob &hob, modHob &hobConfig, Services services, QWidget *owner);

    // Fills the controls from the concentrator's configuration; the caption
    // loses its modified mark.
    void showKonfigurationsRegister();

    QLineEdit *txtReading_Time = nullptr;
    QLineEdit *txtFilter_Time = nullptr;
    QGroupBox *fraReading_Time = nullptr;
    QGroupBox *fraFilter_Time = nullptr;
    QGroupBox *fraActive_Readers = nullptr;
    std::array<QCheckBox *, 4> chkActiveReaders{};
    QPushButton *cmdRequest = nullptr;
    QPushButton *cmdSet = nullptr;
    QPushButton *cmdReset = nullptr;
    QLabel *lblInfo = nullptr;
    QLabel *imgInfo = nullptr;

signals:
    // The window is going (after its placement was saved).
    void unloading();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void markModified();
    void clampText(QLineEdit *box, int maximum);
    void takeValues();
    void showNotConfigurable(const QString &notice);

    CHob &m_hob;
    modHob &m_hobConfig;
    Services m_services;
};

// The one concentrator settings window of the program: shown, filled and
// brought to the front whenever the concentrator reported its scheme id, and
// unloaded when the program closes.
class HobSettingsWindows : public QObject
{
    Q_OBJECT

public:
    HobSettingsWindows(CHob &hob, modHob &hobConfig, frmHobSettings::Services services,
                       QWidget *owner);
    ~HobSettingsWindows() override;

    // The window as the scheme-id reply shows it.
    void showWindow();
    void unload();
    // The open window; null while none is loaded.
    frmHobSettings *window() const { return m_window; }

private:
    CHob &m_hob;
    modHob &m_hobConfig;
    frmHobSettings::Services m_services;
    QWidget *m_owner;
    QPointer<frmHobSettings> m_window;
};
