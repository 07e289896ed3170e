#pragma once

#include "FirstPaintHold.h"
#include "MainWindowView.h"

#include <QFrame>
#include <QMainWindow>

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class DiagnosticsWindows;
class ZubSettingsWindow;
class ZubOptionWindows;
class HobSettingsWindows;
class ReaderStatusPanelWidget;
class QAction;

class TransponderKeys;
class MDIForm1ReplyView;
class MainCommands;
class BusDevicesWindows;
class MDIForm1StatusBar;
class MainQuickSearchHost;
class MainToolWindows;
class frmPutTagsIntoAbox;
class frmReaderSettings;
class PortMenu;
class QLabel;
class QMdiArea;
class QMenu;
class QTimer;
class QWidget;
class StartSequence;
class StatusLineLabel;
class TavroApp;
class UserCommandWiring;
class ViewWindows;

// The main window of Tavro: the MDI area for the child windows, the menu bar
// and the status bar. It also builds the owners of the tool windows and
// wires their services. What start-up, reload and shutdown do is decided by
// StartSequence, which this window hands its events to.
class MDIForm1 : public QMainWindow, public MainWindowView
{
    Q_OBJECT

public:
    // The splash closes this long after the tool windows appear.
    static constexpr int SplashCloseMs = 2000;

    explicit MDIForm1(TavroApp &app, QWidget *parent = nullptr);
    ~MDIForm1() override;

    void setStartSequence(StartSequence *sequence) { m_sequence = sequence; }

    // The reader settings window, hidden until a configuration shows it:
    // built once, after the start's connection (the first command goes out
    // first) or when something shows it before.
    void buildReaderSettingsWindow();
    // Shown without the splash, the window paints only once the start has
    // sent its first command (or another window shows first): the program
    // builder releases it when the start sequence is done.
    void releaseFirstPaint() { m_firstPaint.release(); }
    bool firstPaintHeld() const { return m_firstPaint.held(); }

    QMdiArea *mdiArea() const { return m_mdiArea; }
    // "&Port": filled by the connection side (ports, TCP/UDP, USB, Disconnect,
    // aux port, BCC, mode, bus settings).
    QMenu *mnuPortS() const { return m_portMenu; }
    QAction *mnuUsbSarn() const { return m_usbItem; }
    QAction *mnuReloadIniSettings() const { return m_reloadItem; }
    QAction *mnuEditIniFile() const { return m_editIniItem; }
    QLabel *lblPort() const { return m_lblPort; }
    // Beside the port label while the remote side's close is not yet seen.
    QLabel *imgPortClosed() const { return m_imgPortClosed; }
    QLabel *lblVersion() const { return m_lblVersion; }
    QLabel *lblUhr() const { return m_lblUhr; }
    QLabel *lblDst() const { return m_lblDst; }
    QLabel *lblStatus() const { return m_lblStatus; }
    PortMenu *portMenu() const { return m_portMenuBinder; }
    // The monitor, data and big counter windows.
    ViewWindows *viewWindows() const { return m_viewWindows; }
    QLabel *imgVolume() const { return m_imgVolume; }
    // The sound configuration dialog, modal.
    void showSoundDialog();
    // The bus devices' windows (bus window, quick detection, set address).
    BusDevicesWindows *busDevicesWindows() const { return m_busDevicesWindows.get(); }
    QWidget *splash() const { return m_splash; }
    // Menus, toolbar, keys, layout and About box.
    MainCommands &commands() const { return *m_commands; }
    // The user button strip, the Command Builder, the routing panel and the
    // start of the configuration program; also start hooks.
    UserCommandWiring &userCommands() const { return *m_userCommands; }

    // One line for the AutoLog (standardLine: a data-window line; false for
    // bus frames), the data window's caption and the HTTP data list.
    void logData(const QString &text, bool standardLine);
    // The tag capture control window (created on first use).
    void showTagCapture();
    // The shutdown's unload of the program's own windows: the single
    // windows through their unload, then every other window still shown as
    // the operator's close takes it, so each saves what its close saves.
    // The windows inside this one close with it.
    void unloadToolWindows();
    // The reader status window, the noise monitor and the plot window.
    DiagnosticsWindows &diagnostics() const { return *m_diagnostics; }
    // The UHF reader configuration window (loaded by a configuration reply).
    ZubSettingsWindow &zubSettings() const { return *m_zubSettings; }
    // The UHF option dialogs and the power presets window.
    ZubOptionWindows &zubOptions() const { return *m_zubOptions; }
    // The concentrator settings window, shown by the concentrator's
    // scheme-id reply.
    HobSettingsWindows &hobSettings() const { return *m_hobSettings; }
    // The reader status panel at the bottom (Picture3).
    ReaderStatusPanelWidget *statusPanel() const { return m_statusPanel; }

    // MainWindowView
    void setWindowCaption(const QString &caption) override;
    void showSplash() override;
    void startSplashTimer() override;
    void setUsbMenuEnabled(bool enabled) override;
    void restorePlacement() override;
    void savePlacement() override;
    void showMainWindow() override;
    void setSoundIconVisible(bool visible) override;

signals:
    // A double click on the port label toggles the connection.
    void portLabelDoubleClicked();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void registerTransponderCommands();
    void registerPopUpCommands();
    void buildDiagnostics();
    // Adds the single windows the main window owns to the window registry.
    void registerSingleWindows();
    void buildZubSettings();
    ZubOptionWindows *buildZubOptions();
    // The panel's visibility by the enabling rules.
    void applyStatusPanel();
    void buildMenus();
    void buildBusDevicesWindows();
    void buildStatusBar();
    void closeSplash();
    // Plugs the window into the connection handling and the reader
    // commands: the Port menu, the port and destination labels, the status
    // bar views.
    void wireConnection();
    void showPortLabel();
    void showDstLabel();
    // Plugs the views in: their windows, the status line, the sound icon.
    void wireViews();
    void showSoundIcon(bool visible, bool soundOn);

    TavroApp &m_app;
    StartSequence *m_sequence = nullptr;
    QMdiArea *m_mdiArea;
    QMenu *m_portMenu = nullptr;
    QAction *m_usbItem = nullptr;
    QAction *m_reloadItem = nullptr;
    QAction *m_editIniItem = nullptr;
    QLabel *m_lblPort = nullptr;
    QLabel *m_imgPortClosed = nullptr;
    QLabel *m_lblVersion = nullptr;
    QLabel *m_imgVolume = nullptr;
    QLabel *m_lblUhr = nullptr;
    QLabel *m_lblDst = nullptr;
    QLabel *m_lblStatus = nullptr;
    PortMenu *m_portMenuBinder = nullptr;
    std::unique_ptr<MDIForm1StatusBar> m_statusBarView;
    std::unique_ptr<MDIForm1ReplyView> m_replyView;
    ViewWindows *m_viewWindows = nullptr;
    std::unique_ptr<StatusLineLabel> m_statusLineLabel;
    std::unique_ptr<MainQuickSearchHost> m_quickSearchHost;
    std::unique_ptr<BusDevicesWindows> m_busDevicesWindows;
    std::unique_ptr<DiagnosticsWindows> m_diagnostics;
    std::unique_ptr<ZubOptionWindows> m_zubOptions;
    std::unique_ptr<ZubSettingsWindow> m_zubSettings;
    std::unique_ptr<HobSettingsWindows> m_hobSettings;
    ReaderStatusPanelWidget *m_statusPanel = nullptr;
    std::unique_ptr<MainToolWindows> m_toolWindows;
    QPointer<frmPutTagsIntoAbox> m_tagCapture;
    // The names this window added to the window registry.
    QStringList m_singleWindows;
    QFrame *m_splash = nullptr;
    QTimer *m_splashTimer;
    bool m_unloaded = false;
    MainCommands *m_commands = nullptr;
    std::unique_ptr<UserCommandWiring> m_userCommands;
    std::unique_ptr<TransponderKeys> m_transponderKeys;
    // Hands F3 and F4 of the reader settings window to the tag dialogs.
    std::function<void(frmReaderSettings &)> m_readerSettingsKeys;
    FirstPaintHold m_firstPaint{*this};
};
