#pragma once

#include "CAppCommandLineInfo.h"
#include "CPerfTimer.h"
#include "CProgramFolders.h"
#include "CTempFileRegister.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

struct Activity;
class ActivityQueue;
class CDeviceConfig;
class CDeviceInfo;
class CDeviceList;
class CNotifyPoster;
class CStatusSink;
class MainFrameServices;
class RegistryStore;

// The tree selection, as the enabling rules see it.
struct SelectionInfo
{
    bool any = false;
    bool isDevice = false;
    bool isTopLevel = false;
    bool hasIdentity = false;
    bool isFileEntry = false;
    int portKind = 0; // 1 COM port, 2 network address, 3 USB radio device
};

// The document's share of the commands (the File menu, "&Format
// Overview"), of start-up, drops and links.
class DocumentHost
{
public:
    virtual ~DocumentHost() = default;
    virtual bool CommandEnabled(int id) const = 0;
    virtual void RunCommand(int id) = 0;
    virtual QStringList RecentFiles() const = 0;
    // Opens a file as the document; false (after saying so) when it fails.
    virtual bool OpenFromShell(const QString &path) = 0;
    virtual QString Title() const = 0;
    virtual QString PathName() const = 0;
    // The file is the document's own path.
    virtual bool OwnsFile(const QString &path) const = 0;
    // No file: the title "no file loaded", no path, not modified.
    virtual void EnterEmptyState() = 0;
    // The description compiler's listing of the last compilation (empty:
    // nothing compiled yet).
    virtual QString ListingFile() const = 0;
    // Whether the main frame may close now: the running job is asked to end
    // first. `terminateAnyway`: a job that does not end is ended without
    // asking (the program's stop signal).
    virtual bool CanCloseFrame(bool terminateAnyway) = 0;
};

// The application: reads the settings and the start options, keeps the
// connection settings and the exit code, owns the commands that are not the
// document's or a view's and decides their enabling, offers to reload a
// changed file, and passes worker notifications to the main frame.
//
// Start-up runs in two halves around the main frame: InitInstance (settings,
// options; false ends the program) and CompleteStart (after the frame shows:
// the autostart command). ExitInstance writes the settings and gives the
// process's exit code.
class CConfigApp
{
public:
    // The frame's HTML view with its copy pages. A frame built with a plain
    // page column (tests of the frame's other parts) has none: the commands
    // that show pages stay disabled there.
    struct Services
    {
        bool htmlView = false;
    };

    struct CommandState
    {
        bool enabled = false;
        bool checkable = false;
        bool checked = false;
    };

    struct Connection
    {
        quint8 address = 0;
        QString port = QStringLiteral("COM1");
        quint32 baud = 115200;
    };

    static constexpr const char *RegistryKey = "Software\\tarnell electronic\\Stelvane\\Settings";
    static constexpr quint32 BaudUnit = 9600; // "baudrate" is stored in units of 9600
    static constexpr qint64 WatchIntervalMs = 2500;
    static constexpr qint64 NoWatchMs = 86400 * 1000LL;
    static constexpr qint64 ServiceModeWindowMs = 2000;
    static constexpr qint64 AutoStartWaitMs = 1500;

    // Notification codes the application acts on.
    enum Job : int {
        JobBaudRate = 5,
        JobAddress = 6,
        JobReset = 7,
        JobCancel = 1,
        JobShowVersion = 4,
        JobBusSearch = 16,
        JobTcpSearch = 17,
    };

    enum Notify : int {
        WM_STATUS_IDLE = 0x9001,
        WM_WORKER_NOTIFY = 0x9003,
        NotifySelected = 0x9004,
        NotifySelect = 0x9005,
        NotifyPortChanged = 0x9006,
        NotifyFound = 0x9007,
        NotifySearchEnded = 0x9010,
        NotifySearchStarted = 0x9008,
        NotifyRebuildPage = 0x900B,
        NotifyServiceMode = 0x9012,
        NotifyCopyConfiguration = 0x9013,
    };

    // The status text of the search's 0x9008: notification values carry
    // texts of static storage only, so they outlive the queued post.
    static constexpr const char *SearchStatusText = "search for Kelvo devices ...";
    static qint64 staticTextValue(const char *text)
    {
        return qint64(reinterpret_cast<quintptr>(text));
    }
    static const char *staticTextOf(qint64 value)
    {
        return reinterpret_cast<const char *>(quintptr(value));
    }

    explicit CConfigApp(RegistryStore &registry,
                        const PerfCounter &counter = PerfCounter::system());
    ~CConfigApp();

    bool InitInstance(const QStringList &arguments);
    void CompleteStart();
    int ExitInstance();

    void SetExitCode(quint8 code);
    quint8 exitCode() const { return m_exitCode.load(); }

    // Registering and unregistering wait for a notification being posted
    // from another thread, so a frame that goes is never posted to.
    void setMainFrame(MainFrameServices *frame)
    {
        const std::lock_guard<std::mutex> lock(m_frameLock);
        m_pMainFrame.store(frame);
    }
    MainFrameServices *mainFrame() const { return m_pMainFrame.load(); }
    int PostNotify(int code, qint64 value);
    // The worker's other reports, queued to the frame when there is one.
    void PostStatusIdle();
    void PostProgress(std::weak_ptr<CStatusSink> sink, bool active, const QString &text,
                      int delayMs);
    void PostMessageBox(const QString &text);
    void PostErrorBox(const QString &text, const QString &title);
    void OnWorkerNotify(int code, qint64 value);

    // The connection: the device list's connection record (the
    // application's own list until the program's is attached).
    void GetConnection(quint8 *address, QString *port, quint32 *baud) const;
    Connection connection() const
    {
        Connection c;
        GetConnection(&c.address, &c.port, &c.baud);
        return c;
    }
    void SetConnection(quint8 address, const QString &port, quint32 baud);
    // False while the connection is the record's port that stood in for a
    // stored port naming no connection: nobody chose it, so nothing offers
    // to open it and it is not stored.
    bool connectionChosen() const;
    void LoadSettings();
    void SaveSettings();

    // The open document (null: none); stops watching any file.
    void SetDocument(DocumentHost *document);
    DocumentHost *document() const { return m_document; }
    // The main frame's close check: the document's, or yes without one.
    bool CanCloseFrame(bool terminateAnyway)
    {
        return !m_document || m_document->CanCloseFrame(terminateAnyway);
    }

    void SetWatchedFile(const QString &path);
    // The question of the reload dialog for a file name.
    static QString reloadQuestion(const QString &fileName);
    void OfferReload();
    // An idle pass of the user-interface thread: the reload offer and a
    // pending autostart.
    void OnIdle();
    // The document's reload of the watched file (set by the document).
    void setReloadHandler(std::function<void(const QString &)> reload)
    {
        m_reloadDocument = std::move(reload);
    }

    // Ctrl+Shift+P / Ctrl+Shift+S: true when the service-mode dialog opened.
    bool OnServiceMode();
    // The selector and password to the configuration model (under its
    // lock), then 0x9012 and, with a configuration shown for a device,
    // 0x900B (the page is rebuilt at the new level).
    void ApplyServiceMode();
    // The configuration model the service key goes to.
    void setConfigModel(CDeviceConfig *model) { m_model = model; }
    // The service-mode dialog (set when it exists): true on OK.
    void setServiceModeDialog(std::function<bool(QString *selector, QString *password)> dialog)
    {
        m_serviceModeDialog = std::move(dialog);
    }

    // The device dialogs (set when they exist). The port setup edits the
    // connection and is true on OK; the baud-rate dialog gives the id of
    // the button pressed (1009-1016), 0 for Cancel; the address dialog
    // edits the address text and is true on OK. `extended`: -XBD.
    void setPortSetupDialog(std::function<bool(Connection *connection, bool extended)> dialog)
    {
        m_portSetupDialog = std::move(dialog);
    }
    void setBaudDialog(std::function<int(bool extended)> dialog)
    {
        m_baudDialog = std::move(dialog);
    }
    void setAddressDialog(std::function<bool(QString *text)> dialog)
    {
        m_addressDialog = std::move(dialog);
    }
    // The text the address dialog opens with.
    static constexpr const char *DefaultNewAddress = "21";

    // Jobs: every menu command and form post that starts one goes through
    // here. StartActivity reports a refusal in a box, QueueActivity does not.
    void setWorker(ActivityQueue *worker) { m_worker = worker; }
    bool StartActivity(const Activity &activity);
    bool QueueActivity(const Activity &activity);
    bool StartActivity(int job, quint32 data);
    bool QueueActivity(int job, quint32 data);
    // Job 1: the running job is asked to end (when the HTML view goes).
    bool CancelActivity();

    // The device list (ports, devices, files, selection, connection) and the
    // worker's status line, once they exist. With a list the connection
    // settings are the list's and the selection comes from it.
    void setDeviceList(CDeviceList *list);
    CDeviceList *deviceList() const { return attachedList(); }
    void setStatusLine(CNotifyPoster *statusLine) { m_statusLine = statusLine; }
    // Told when an option the worker reads (-holdopen, -zuxmode) changes.
    void setWorkerOptionsListener(std::function<void(const CAppCommandLineInfo &)> listener)
    {
        m_workerOptions = std::move(listener);
    }
    CDeviceInfo *GetSelectedDevice() const;
    // The enabling rules' view of the list's selection.
    void refreshSelection();
    SelectionInfo currentSelection() const;
    // The status line when nothing else is shown: the worker's status text,
    // else the connection of the selection, else "Ready".
    QString idlePrompt() const;

    // The Open dialog's filter: the description sources only when a compiler
    // is configured and a document exists.
    QString documentFilter(bool documentExists) const;
    // The rate of a button of the baud-rate dialog (ids 1009-1016), 0 for
    // another id.
    static quint32 baudForButton(int buttonId);

    // Enabling: the command's rule, and the document's for its commands.
    CommandState commandState(int id) const;
    // The File commands, the recent files and "&Format Overview".
    static bool isDocumentCommand(int id);
    static CommandState commandRule(int id, const SelectionInfo &selection,
                                    const CAppCommandLineInfo &options, int reloadMode,
                                    const Services &services);
    // "http://" and the host of the selected device's network address;
    // empty when the selection has none.
    QString webInterfaceUrl() const;
    // Carries out a command; false when it is disabled.
    bool OnCommand(int id);

    // Without a main frame: how a message box (the help text) is shown.
    void setDefaultMessageBox(std::function<void(const QString &)> box)
    {
        m_defaultMessageBox = std::move(box);
    }
    int DoMessageBox(const QString &text, int type = 0);

    CAppCommandLineInfo m_options;
    Services m_services;
    SelectionInfo m_selection;
    QString m_watchedFile;
    quint32 m_watchedTime = 0;
    CPerfTimer m_watchTimer;
    int m_nReloadMode = 2;
    bool m_bSearchRunning = false;
    CPerfTimer m_startTimer; // g_startTimer: the program's millisecond clock
    CProgramFolders m_folders;
    CTempFileRegister m_tempFiles;
    qint64 programMilliseconds() const { return m_startTimer.ElapsedMs(); }

private:
    static quint32 modificationTime(const QString &path);
    void showHelp(const QString &text);

    quint8 GetConnectionAddress() const { return connection().address; }
    // The program's list once attached; nullptr while the own one stands in.
    CDeviceList *attachedList() const
    {
        return m_deviceList == m_ownList.get() ? nullptr : m_deviceList;
    }

    RegistryStore &m_registry;
    ActivityQueue *m_worker = nullptr;
    CDeviceConfig *m_model = nullptr;
    std::unique_ptr<CDeviceList> m_ownList;
    CDeviceList *m_deviceList = nullptr;
    CNotifyPoster *m_statusLine = nullptr;
    std::function<void(const CAppCommandLineInfo &)> m_workerOptions;
    std::mutex m_frameLock;
    std::atomic<MainFrameServices *> m_pMainFrame{nullptr};
    std::atomic<quint8> m_exitCode{0}; // s_exitCode
    bool m_connectionSet = false;
    // The stored port when it names no connection, until one is chosen; the
    // record's port that stood in for it at the start.
    QString m_refusedStoredPort;
    QString m_fallbackPort;
    CPerfTimer m_serviceTimer;
    CPerfTimer m_autoStartTimer;
    bool m_autoStartPending = false;
    std::function<void(const QString &)> m_reloadDocument;
    DocumentHost *m_document = nullptr;
    std::function<bool(QString *, QString *)> m_serviceModeDialog;
    std::function<bool(Connection *, bool)> m_portSetupDialog;
    std::function<int(bool)> m_baudDialog;
    std::function<bool(QString *)> m_addressDialog;
    std::function<void(const QString &)> m_defaultMessageBox;
};
