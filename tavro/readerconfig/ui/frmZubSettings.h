#pragma once

#include "MsgBox.h"
#include "ZubAccess.h"
#include "ZubOptionDialogs.h"
#include "ZubSettingsCommands.h"
#include "ZubSettingsModel.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class CIniFile;
class CParameterFile;
class CommandSender;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QToolButton;
class ReaderCommands;
class WaitClock;
class Windows;
class modZub;

// What the UHF reader configuration window works with.
struct ZubSettingsWindowServices
{
    modZub *uhf = nullptr;
    ReaderCommands *commands = nullptr;
    CommandSender *sender = nullptr;
    CParameterFile *file = nullptr;
    CIniFile *ini = nullptr; // power labels, the login's password setting
    Windows *windows = nullptr;
    // The owner while the pin button is pressed in.
    QWidget *mainWindow = nullptr;
    MsgBox::Presenter presenter = MsgBox::defaultPresenter();
    const WaitClock *clock = nullptr;
    const bool *cancel = nullptr;
    // The command line holds the level-7 switch (read at every load).
    const bool *developerSwitch = nullptr;
    // The option dialogs and the power presets window (required).
    ZubOptionDialogs *dialogs = nullptr;
    ZubReaderTest *readerTest = nullptr;
    // Ctrl held as "&Advanced >>" is pressed (the keyboard by default).
    std::function<bool()> ctrlHeld;
    // The save's description prompt (an input box by default); none on
    // Cancel.
    std::function<std::optional<QString>(const QString &prompt, const QString &title)> inputText;
};

// The UHF reader configuration window: mirrors ZubSettingsModel, hands every
// operator change back to it and runs ZubSettingsCommands. One object is one
// load of the window; closing it with the close box only hides it.
class frmZubSettings : public QWidget
{
    Q_OBJECT
public:
    static constexpr char Caption[] = "Tavro : reader configuration";

    explicit frmZubSettings(ZubSettingsWindowServices services, QWidget *parent = nullptr);
    ~frmZubSettings() override;

    // The image into every control; the modified mark cleared.
    void showKonfigurationsRegister();
    void showAndRaise();
    // Saves the placement and closes for good; `onUnloaded` then runs.
    void unload();
    std::function<void()> onUnloaded;

    ZubSettingsModel &model() { return m_model; }
    ZubAccess &access() { return m_access; }
    ZubSettingsCommands &commands() { return *m_commands; }
    bool modified() const { return m_model.modified(); }

    // The controls (names as the operator's documentation uses them).
    QMenuBar *menuBar = nullptr;
    QAction *mnuLoadConfiguration = nullptr;
    QAction *mnuSaveConfiguration = nullptr;
    QAction *mnuClose = nullptr;
    QComboBox *cbMode = nullptr;
    QCheckBox *chkAntiCollison = nullptr;
    QCheckBox *chkSUID = nullptr;
    QCheckBox *chkFastMode = nullptr;
    QCheckBox *chkReverseDataBytes = nullptr;
    QGroupBox *fraPortalMode = nullptr;
    QCheckBox *chkPortalMode = nullptr;
    QLabel *lblReadAttempts = nullptr;
    QLineEdit *txtLeseVersuchePortalMode = nullptr;
    QGroupBox *fraTestPower = nullptr;
    std::array<QRadioButton *, 2> optTestPower{};
    std::array<QLabel *, 2> Label6{}; // "address", "blocks"
    std::array<QComboBox *, 2> cbAddress{};
    std::array<QComboBox *, 2> cbBytes{};
    QPushButton *cmdProgData = nullptr;
    QPushButton *cmdStartTest = nullptr;
    QGroupBox *fraTags = nullptr;
    std::array<QRadioButton *, ZubSettingsModel::TagButtons> optTag{};
    QPushButton *cmdTagOptions = nullptr;
    QCheckBox *chkSkipEpcGen1CrcCheck = nullptr;
    QComboBox *cbTrigger = nullptr;
    QLineEdit *txtTriggerZeit = nullptr;
    QComboBox *cbGoodRead = nullptr;
    QLineEdit *txtGoodReadZeit = nullptr;
    QCheckBox *chkHfPowerOn = nullptr;
    QCheckBox *chkReportMode = nullptr;
    QCheckBox *chkSelftest = nullptr;
    QCheckBox *chkTimeStamp = nullptr;
    QCheckBox *chkSingleShot = nullptr;
    QComboBox *cbPower = nullptr;
    QComboBox *cbBeeper = nullptr;
    QLineEdit *txtShutOffTemp = nullptr;
    QLineEdit *txtTagTimeout = nullptr;
    QLineEdit *txtReadCycles = nullptr;
    QGroupBox *fraChannelsLBT = nullptr;
    QCheckBox *chkChannelsLbtAll = nullptr;
    QPushButton *cmdChannelsLbt = nullptr;
    QPushButton *cmdRequest = nullptr;
    QPushButton *cmdSet = nullptr;
    QPushButton *cmdReset = nullptr;
    QPushButton *cmdAdvanced = nullptr;
    QPushButton *cmdPowerTab = nullptr;
    QToolButton *chkOnTop = nullptr;
    // The advanced area.
    QWidget *advancedArea = nullptr;
    QGroupBox *fraSynthSettings = nullptr;
    QGroupBox *fraSynthOptions = nullptr;
    QGroupBox *fraHopping = nullptr;
    QGroupBox *fraLedControl = nullptr;
    std::array<QRadioButton *, 4> optRead{};
    QCheckBox *chkCS = nullptr;
    QCheckBox *chkLDS = nullptr;
    QCheckBox *chkFC = nullptr;
    QCheckBox *chkSW = nullptr;
    QLabel *lblOffTime = nullptr;
    QLineEdit *txtOffTimeForEtsi05W = nullptr;
    QLineEdit *txtRefCounter = nullptr;
    QLineEdit *txtProgCounter = nullptr;
    QLineEdit *txtSwCounter = nullptr;
    QLineEdit *txtMaxChannel = nullptr;
    QLineEdit *txtChannelStep = nullptr;
    QLabel *lblChannelSelect = nullptr;
    QLineEdit *txtChannelSelect = nullptr;
    QLineEdit *txtIso18000Interval = nullptr;
    QLineEdit *txtHoppingInterval = nullptr;
    std::array<QComboBox *, 3> cbLedControl{};

    // "&Advanced >>": opens (asking for the login with Ctrl) or closes the
    // advanced area.
    void advancedClicked();
    // The stored access level onto the controls.
    void applyAccessLevel(int level);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    QLineEdit *textBox(ZubTextBox box, int maxLength = 0);
    void wireEvents();
    // Model -> widgets.
    void refresh();
    // Widgets -> model, for the gather.
    void collect();
    void applyGates();
    void applyMode();
    void applyTag(int button);
    void applyCaption();
    void modeClicked();
    void antiCollisionClicked();
    void tagOptionsClicked();
    void channelsClicked();
    void onTopClicked(bool on);
    void loadClicked();
    void saveClicked();
    void testStartClicked();
    void savePlacement();

    ZubSettingsWindowServices m_services;
    ZubSettingsModel m_model;
    ZubAccess m_access;
    std::unique_ptr<ZubSettingsCommands> m_commands;
    std::vector<std::pair<QLineEdit *, ZubTextBox>> m_textBoxes;
    bool m_refreshing = false;
    bool m_unloading = false;
    // Width of the window without the advanced area.
    int m_narrowWidth = 0;
};
