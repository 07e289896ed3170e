#pragma once

#include "AddressStrings.h"
#include "CBusSearch.h"
#include "CConfigJobs.h"
#include "CNetworkSearch.h"
#include "CUsbRadio.h"
#include "StartupPlacement.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class AppPageSources;
class AppPortHost;
class AppWorkerHost;
class BusAddressing;
class BusClock;
class CBusWorker;
class CCommPort;
class CCommPortControl;
class CConfigApp;
class CDeviceConfig;
class CDeviceList;
class CFirmwareUpdate;
class CHtmlWriter;
class CMainFrame;
class CPageStore;
class CUpdateDoc;
class CProgramFolders;
class ComPortList;
class ComPortMap;
class RegistryStore;
class WorkerActivityQueue;
class WorkerClock;

// Stelvane as one program: the application, the device list with the COM
// ports, the worker's port with its host (error boxes, the cancellable
// connect window), the worker, the configuration model with its page writer
// and every collaborator, the configuration jobs, the searches, the job gate
// and the main frame. main() and every whole-program test build it here, so
// a piece left out is missing in the tests too.
//
// The life of a run: Init (settings and options), Start (everything else,
// the worker thread running, the frame built), Show (frame shown,
// -autostart), the event loop, Exit (frame gone, which asks a running job
// to end; worker stopped; settings written while the device list is still
// attached). Closing the frame (close box, File > Exit, Stop) first asks the
// running job to end and waits for it (the document's CanCloseFrame).
class StelvaneProgram
{
public:
    using BoxPresenter = std::function<void(const QString &text, const QString &title)>;

    struct Setup
    {
        RegistryStore *registry = nullptr; // required
        QString programPath;               // empty: the running program
        ComPortMap *comPorts = nullptr;    // nullptr: the default map
        BusClock *busClock = nullptr;      // nullptr: the system clock
        WorkerClock *workerClock = nullptr;
        BusSearchTimings searchTimings;
        CNetworkSearch::Settings network;
        // Where downloaded descriptions go; empty: the common, then the
        // user's data folder.
        std::optional<CConfigJobs::Folders> descriptionFolders;
        // The USB radio binding; nullptr loads the library from the usual
        // places.
        std::unique_ptr<CUsbRadio> radio;
        // Option -delay unless set.
        std::optional<int> settleDelayMs;
        // Looks host names up when the port opens a TCP connection (on the
        // worker); empty: the system's resolver.
        addressstrings::HostResolver resolver;
        // The port's error boxes and a box without a frame (the help text);
        // empty: not shown.
        BoxPresenter errorBox;
        std::function<void(const QString &)> plainBox;
        // The frame's page column: the HTML view, or a plain text browser
        // for tests of the frame's other parts.
        bool htmlView = true;
        // The first window's placement, given by the program that started
        // this one (over its main window, maximised when that is); none:
        // the frame's own size.
        std::optional<startupplacement::Placement> startupPlacement;
    };

    explicit StelvaneProgram(Setup setup);
    ~StelvaneProgram();
    StelvaneProgram(const StelvaneProgram &) = delete;
    StelvaneProgram &operator=(const StelvaneProgram &) = delete;

    // False: the program ends here (the help text); Exit gives the code.
    bool Init(const QStringList &arguments);
    // False when the worker thread did not start.
    bool Start();
    // False when the file named on the command line cannot be opened: the
    // program ends.
    bool Show();
    // The program's stop signal: the frame closes as its close box would,
    // but a job that does not end within the close's wait is ended without
    // the question. The event loop's end is the caller's.
    void Stop();
    // Ends the run; the process's exit code. Safe to call more than once.
    int Exit();

    CConfigApp &app() { return *m_app; }
    CDeviceList &devices() { return *m_devices; }
    ComPortList &comPorts() { return *m_comPortList; }
    CCommPort &port() { return *m_port; }
    CBusWorker &worker() { return *m_worker; }
    CDeviceConfig &model() { return *m_model; }
    CPageStore &pageStore() { return *m_pageStore; }
    CConfigJobs &configJobs() { return *m_configJobs; }
    CBusSearch &searches() { return *m_searches; }
    // Null until Start, and after Exit.
    CMainFrame *frame() { return m_frame.get(); }
    // The document; null until Start, and after Exit.
    CUpdateDoc *document() { return m_document.get(); }
    // Where job 18 writes descriptions: the common data folder, then the
    // user's; a common folder that could not be made (the documents folder
    // stands in for it) is left out, so nothing lands loose in Documents.
    static CConfigJobs::Folders downloadFolders(CProgramFolders &folders);
    // The description folders the model searches, in its order.
    const std::vector<std::string> &descriptionFolders() const { return m_descriptionFolders; }

private:
    void wireModel();
    void installDeviceDialogs();
    void installDocument();

    Setup m_setup;
    QObject m_uiContext;
    std::unique_ptr<CConfigApp> m_app;
    std::unique_ptr<CDeviceList> m_devices;
    std::unique_ptr<ComPortList> m_comPortList;
    std::unique_ptr<AppWorkerHost> m_workerHost;
    std::unique_ptr<AppPortHost> m_portHost;
    std::unique_ptr<CCommPort> m_port;
    std::unique_ptr<CCommPortControl> m_portControl;
    std::unique_ptr<BusAddressing> m_addressing;
    std::unique_ptr<CBusWorker> m_worker;
    std::unique_ptr<WorkerActivityQueue> m_activities;
    std::unique_ptr<CPageStore> m_pageStore;
    std::unique_ptr<CHtmlWriter> m_pageWriter;
    std::unique_ptr<CDeviceConfig> m_model;
    std::unique_ptr<CConfigJobs> m_configJobs;
    std::unique_ptr<CBusSearch> m_searches;
    std::unique_ptr<CFirmwareUpdate> m_firmware;
    std::unique_ptr<AppPageSources> m_pageSources;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<CUpdateDoc> m_document;
    std::vector<std::string> m_descriptionFolders;
    bool m_started = false;
    bool m_exited = false;
    int m_exitCode = 0;
};
