#pragma once

#include "ReaderSettingsView.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QToolButton;
class ReaderConfiguration;
class Windows;

// The reader settings window: mirrors the reader configuration's model and
// hands every operator edit back to it. Closing from the title bar only
// hides it, so its state stays.
class frmReaderSettings : public QWidget, public ReaderSettingsView
{
    Q_OBJECT
public:
    // `windows`: placement and the pin box under READERSETTINGSWINDWOW (none:
    // neither is kept).
    explicit frmReaderSettings(ReaderConfiguration &config, QWidget *owner = nullptr,
                               Windows *windows = nullptr);
    ~frmReaderSettings() override;

    // The entry point for the main window: the window for `config`, created
    // on first use as a top-level window that `owner` deletes. Only while
    // the pin box is ticked is it shown as the owner's window, in front of
    // it; otherwise it stands on its own.
    static frmReaderSettings *attach(ReaderConfiguration &config, QWidget *owner,
                                     Windows *windows = nullptr);

    void refresh() override;
    void showAndRaise() override;
    void hideWindow() override { hide(); }
    void unload() override;
    void warn(const QString &text) override;
    bool minimized() const override { return isMinimized(); }

    QComboBox *cbMode = nullptr;
    QComboBox *cbAFI = nullptr;
    QComboBox *cbTrigger = nullptr;
    QComboBox *cbGoodRead = nullptr;
    std::array<QComboBox *, 2> cbAddress{};
    std::array<QComboBox *, 2> cbBytes{};
    std::array<QRadioButton *, 2> optBlockSize{};
    QComboBox *cbPower = nullptr;
    QComboBox *cbEasLevel = nullptr;
    QComboBox *cbTagsInField = nullptr;
    QComboBox *cbIcodeMode = nullptr;
    QComboBox *cbIsoMode = nullptr;
    QComboBox *cbIsoModulation = nullptr;
    QComboBox *cbIsoCarrier = nullptr;
    QComboBox *cbIsoDataRate = nullptr;
    QLineEdit *txtTriggerZeit = nullptr;
    QLineEdit *txtGoodReadZeit = nullptr;
    std::array<QCheckBox *, 8> chkTag{};
    QCheckBox *chkAntiCollison = nullptr;
    QCheckBox *chkSingleShot = nullptr;
    QCheckBox *chkVorspannen = nullptr;
    QCheckBox *chkSNR = nullptr;
    QCheckBox *chkBCC = nullptr;
    QCheckBox *chkFSF = nullptr;
    QCheckBox *chkReportMode = nullptr;
    QCheckBox *chkReverseDataBytes = nullptr;
    QCheckBox *chkMod100Percent = nullptr;
    QPushButton *cmdRequest = nullptr;
    QPushButton *cmdSet = nullptr;
    QPushButton *cmdReset = nullptr;
    QPushButton *cmdProgData = nullptr;
    QGroupBox *frameTags = nullptr;
    QGroupBox *frameTrigger = nullptr;
    QGroupBox *frameLongRange = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    // The pin box: ticked, the window stays in front of the main window and
    // open after GET; cleared, it closes.
    QToolButton *chkOnTop = nullptr;
    QLabel *Label4 = nullptr;    // "AFI"
    QLabel *Label5 = nullptr;    // "address"
    QLabel *Label6 = nullptr;    // "blocks"
    QLabel *Label7 = nullptr;    // "Blocksize"
    QMenu *mnuFile = nullptr;    // popup only: the two file entries
    QMenu *mnuOptions = nullptr; // popup only: Shift+Ctrl right click on "tags"
    QAction *mnuLoadConfiguration = nullptr;
    QAction *mnuSaveConfiguration = nullptr;
    QAction *mnuAllowMiscTagsButton = nullptr;

    void loadConfigurationFile();
    void saveConfigurationFile();

    // F3 and F4 (released without Shift, Ctrl or Alt): the transponder read
    // and write dialogs, which the main window provides.
    std::function<void()> showReadWindow;
    std::function<void()> showWriteWindow;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // F3/F4 without modifiers: consumed, the dialog opened on release.
    bool takeWindowKey(QKeyEvent *event);
    bool isWindowKey(const QKeyEvent *event) const;

    QComboBox *combo(const QStringList &entries);
    // Copies the widgets into the model and runs the checks.
    void controlsChanged(bool runChecks);

    void onTopClicked(bool on);
    // Owned by the main window (in front of it) while pinned, else on its
    // own.
    void followPin(bool pinned);
    void savePlacement();

    ReaderConfiguration &m_config;
    Windows *m_windows = nullptr;
    QPointer<QWidget> m_owner;
    bool m_refreshing = false;
    bool m_unloading = false;
    // Placement is taken on the first show after a load (creation or unload),
    // when the main window it may be centred over has its place.
    bool m_placementPending = true;
    // Shown since the last load: only then is a placement worth keeping.
    bool m_shownSinceLoad = false;
};
