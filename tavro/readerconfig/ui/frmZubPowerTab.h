#pragma once

#include "CParameterFile.h"
#include "MsgBox.h"

#include <QDate>
#include <QDialog>

#include <array>
#include <functional>

class CIniFile;
class CZub;
class CommandSender;
class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QSlider;
class QTimer;
class ReaderCommands;
class Windows;

// What the power presets window works with.
struct ZubPowerTabServices
{
    CZub *zub = nullptr;                // the current preset and modulation column
    CommandSender *sender = nullptr;    // SET of the table
    ReaderCommands *commands = nullptr; // "Get Values"
    CIniFile *ini = nullptr;            // [ZubPowerSettings]
    Windows *windows = nullptr;         // placement
    MsgBox::Presenter presenter = MsgBox::defaultPresenter();
    CParameterFile::FileDialog fileDialog;
    // The program's "major.minor.revision" for the preset files.
    QString generatorVersion;
    std::function<QDate()> today = [] { return QDate::currentDate(); };
};

// The power presets of a UHF reader: ten rows of power and four modulation
// values as 50 decimal boxes, the current preset's power and modulation
// boxes marked and mirrored by two sliders, "Get Values", "Set Values", a
// live update one delay after the last change, and the preset files.
class frmZubPowerTab : public QDialog
{
    Q_OBJECT
public:
    static constexpr char PlacementKey[] = "ZUBPOWERTABWINDWOW";

    explicit frmZubPowerTab(ZubPowerTabServices services, QWidget *owner);
    ~frmZubPowerTab() override;

    // A power-table reply: the boxes from `data` (at most 50), the window
    // shown.
    void showValues(const QByteArray &data);
    // The marking step and both sliders from their boxes (on activation).
    void refreshPresetView();
    void sendPowerTable();
    // The file commands with a chosen name.
    void loadPowerPresets(const QString &file);
    bool savePowerPresets(const QString &file, const QString &comment);

    int powerBoxIndex() const { return m_powerBox; }
    int modBoxIndex() const { return m_modBox; }
    int keyboardDelay() const { return m_keyboardDelay; }
    int sliderDelay() const { return m_sliderDelay; }

    QMenuBar *menuBar = nullptr;
    QAction *mnuLoadConfiguration = nullptr;
    QAction *mnuSaveConfiguration = nullptr;
    QAction *mnuExit = nullptr;
    std::array<QGroupBox *, 10> Frame1{};
    std::array<QLineEdit *, 50> Text1{};
    QPushButton *cmdGetTab = nullptr;
    QPushButton *cmdSendTab = nullptr;
    QSlider *sldPower = nullptr;
    QSlider *sldMod = nullptr;
    QLabel *lblPower = nullptr;
    QLabel *lblMod = nullptr;
    QCheckBox *chkLiveUpdate = nullptr;
    QTimer *timerUpdate = nullptr;

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void markCurrentPreset();
    void setSliderFromText(int index, QSlider *slider);
    void setSlidersFromText();
    void sliderMoved(QSlider *slider);
    void boxChanged(int i);
    void startUpdateTimer(int ms);
    void timerFired();
    CParameterFile::FileQuestion fileQuestion(const QString &title);
    void openPowerPresets();
    void savePowerPresetsAs();
    QStringList boxes() const;

    ZubPowerTabServices m_services;
    int m_powerBox = -1;
    int m_modBox = -1;
    int m_lastPower = 0;
    int m_lastMod = 0;
    int m_keyboardDelay = 1000;
    int m_sliderDelay = 1000;
    bool m_sliderHeld = false;
    bool m_tableUpdating = false;
    bool m_powerMoving = false;
    bool m_modMoving = false;
    bool m_settingSlider = false;
};
