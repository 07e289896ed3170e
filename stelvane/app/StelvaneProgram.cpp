#include "StelvaneProgram.h"

#include "AppPageSources.h"
#include "AppPortHost.h"
#include "AppWorkerHost.h"
#include "BusAddressing.h"
#include "CBusWorker.h"
#include "CCommPort.h"
#include "CCommPortControl.h"
#include "CConfigApp.h"
#include "CDeviceConfig.h"
#include "CDeviceDialogs.h"
#include "CDeviceList.h"
#include "CFirmwareUpdate.h"
#include "CHmView.h"
#include "CHtmlWriter.h"
#include "CMainFrame.h"
#include "CPageController.h"
#include "CPageStore.h"
#include "CProgramFolders.h"
#include "CServiceModeDlg.h"
#include "CUpdateDoc.h"
#include "CUsbRadio.h"
#include "CVersionResource.h"
#include "ComPortList.h"
#include "MessageBoxType.h"
#include "RegistryStore.h"
#include "ServiceModeSettings.h"
#include "StartupFrame.h"
#include "WindowFrame.h"
#include "WorkerActivityQueue.h"
#include "WorkerClock.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

// What loading the descriptions reports on the first page with -v: the
// folders, then one line per file tried; and whether the last load worked.
struct LoadReport
{
    std::vector<std::string> lines;
    bool lastLoaded = false;
};

// "%-3s : %s" of a load's outcome and the file.
std::string loadLine(bool loaded, const QString &path)
{
    return std::string(loaded ? "ok " : "---") + " : " +
           QDir::toNativeSeparators(path).toStdString();
}

// The description programs the program brings along: appended to the
// program file, else the "cfg" folder's ".dfg" files.
LoadReport loadDescriptions(CDeviceConfig &model, CProgramFolders &folders, bool verbose)
{
    LoadReport report;
    const QString programPath = folders.GetProgramPath();
    const auto note = [&report, verbose](const std::string &line) {
        if (verbose)
            report.lines.push_back(line);
    };
    const auto nativeText = [](const QString &path) {
        return QDir::toNativeSeparators(path).toStdString();
    };
    note("# NameOfExe " + nativeText(programPath));
    note("# ExeDir    " + nativeText(folders.GetProgramFolder()));
    note("# TempDir   " + nativeText(folders.GetTempFolder()));
    note("# search " + nativeText(programPath));
    ModelLockGuard lock(model.lock());
    if (QFileInfo(programPath).isFile() &&
        model.LoadFile(nativeText(programPath), 0, std::string()) != 0) {
        note(loadLine(true, programPath));
        report.lastLoaded = true;
        return report;
    }
    const QDir folder(QFileInfo(programPath).absolutePath() + QStringLiteral("/cfg"));
    note("# search " + nativeText(folder.filePath(QStringLiteral("*.dfg"))));
    for (const QString &name : folder.entryList({QStringLiteral("*.dfg")}, QDir::Files)) {
        report.lastLoaded =
            model.LoadFile(nativeText(folder.filePath(name)), 0, std::string()) != 0;
        note(loadLine(report.lastLoaded, folder.filePath(name)));
    }
    return report;
}

// The service key's values a site keeps in the machine-wide settings
// (hexadecimal texts; a missing one keeps its default).
const char kServiceModeKey[] = "Software\\tarnell electronic\\Stelvane\\ServiceMode";
const char kSaveFilter[] = "kelvo configuration files (*.defg)";
const char kBadServiceSettings[] =
    "The service mode settings are not valid; the built-in service levels are used.";

std::optional<ServiceModeSettings> serviceSettings(const RegistryStore &registry)
{
    const auto text = [&registry](const char *name) {
        return registry.machineValue(QLatin1String(kServiceModeKey), QLatin1String(name))
            .text.trimmed()
            .toStdString();
    };
    return ServiceModeSettings::fromHexTexts(text("KeyBase"), text("Separator"), text("Entries"),
                                             text("CheckConstant"));
}

std::string native(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdString();
}

} // namespace

StelvaneProgram::StelvaneProgram(Setup setup)
    : m_setup(std::move(setup))
    , m_app(std::make_unique<CConfigApp>(*m_setup.registry))
    , m_devices(std::make_unique<CDeviceList>())
{
    windowframe::useQtsOwnDialogs();
    if (!m_setup.programPath.isEmpty())
        m_app->m_options.setProgramPath(m_setup.programPath);
    if (m_setup.plainBox)
        m_app->setDefaultMessageBox(m_setup.plainBox);
}

StelvaneProgram::~StelvaneProgram()
{
    Exit();
}

bool StelvaneProgram::Init(const QStringList &arguments)
{
    return m_app->InitInstance(arguments);
}

bool StelvaneProgram::Start()
{
    const CAppCommandLineInfo &options = m_app->m_options;
    CProgramFolders folders(m_setup.programPath);
    const QString programPath = folders.GetProgramPath();

    // The device list with the COM ports (and the USB radio when its library
    // loads).
    m_comPortList = std::make_unique<ComPortList>(m_setup.comPorts);
    m_devices->AddSerialPorts(*m_comPortList);
    m_app->setDeviceList(m_devices.get());

    // The worker's port: its boxes queued to the user-interface thread, the
    // connect's window with its Cancel.
    m_workerHost = std::make_unique<AppWorkerHost>(*m_app);
    m_portHost = std::make_unique<AppPortHost>(*m_workerHost, &m_uiContext, m_setup.errorBox);
    CCommPort::Options portOptions;
    portOptions.comPorts = m_setup.comPorts;
    portOptions.host = m_portHost.get();
    portOptions.clock = m_setup.busClock;
    portOptions.settleDelayMs = m_setup.settleDelayMs.value_or(int(options.m_nPortDelay));
    portOptions.radio = std::move(m_setup.radio);
    portOptions.resolver = m_setup.resolver;
    m_port = std::make_unique<CCommPort>(std::move(portOptions));
    m_portHost->setPort(m_port.get());
    if (m_port->IsUsbRadioLoaded()) {
        auto *usb = new CDeviceInfo(0, QStringLiteral("USBDLL"), 0);
        if (m_devices->Merge(usb) != usb)
            delete usb;
    }
    if (!options.m_strLogFile.isEmpty())
        m_port->StartLog(options.m_strLogFile);

    // The worker on that port, with the start connection as its target.
    m_portControl = std::make_unique<CCommPortControl>(*m_port);
    m_addressing = std::make_unique<BusAddressing>();
    m_addressing->SetAddressStepping(options.m_bAutoIncrement);
    WorkerClock &workerClock = m_setup.workerClock ? *m_setup.workerClock : WorkerClock::system();
    m_worker =
        std::make_unique<CBusWorker>(*m_portControl, *m_devices, m_workerHost.get(), workerClock,
                                     CBusWorker::Settings{options.m_bHoldOpen, options.m_bZuxMode},
                                     m_addressing.get(), m_setup.busClock);
    m_worker->SetTarget(options.m_strPort, options.m_nBaudRate, options.m_nBusAddress);
    m_activities = std::make_unique<WorkerActivityQueue>(*m_worker, *m_devices);
    m_app->setStatusLine(&m_worker->statusLine());
    m_app->setWorkerOptionsListener([this](const CAppCommandLineInfo &o) {
        m_worker->setSettings({o.m_bHoldOpen, o.m_bZuxMode});
        if (m_firmware)
            m_firmware->setRaiseBaud(o.m_nUpdateBaud != 0);
    });

    // The configuration model and its jobs (connect, description, pages,
    // copy) and the searches, plugged into the worker's job table.
    m_pageStore = std::make_unique<CPageStore>();
    m_pageWriter = std::make_unique<CHtmlWriter>(m_pageStore.get());
    m_model = std::make_unique<CDeviceConfig>();
    m_model->SetHtmlWriter(m_pageWriter.get());
    const CConfigJobs::Folders download =
        m_setup.descriptionFolders.value_or(downloadFolders(folders));
    m_configJobs = std::make_unique<CConfigJobs>(*m_worker, *m_model, m_workerHost.get(), download);
    m_configJobs->Install();
    m_descriptionFolders = {native(folders.GetProgramFolder() + QStringLiteral("/cfg/")),
                            native(folders.GetProgramFolder() + QLatin1Char('/')),
                            native(folders.GetUserDataFolder()),
                            native(folders.GetCommonDataFolder())};
    wireModel();
    if (const std::optional<ServiceModeSettings> service = serviceSettings(*m_setup.registry))
        m_model->serviceKey().SetSettings(*service);
    else
        m_app->DoMessageBox(QLatin1String(kBadServiceSettings));
    m_app->setConfigModel(m_model.get());
    m_model->SetProgramTexts(GetProgramVersionText(programPath).toStdString(),
                             GetProgramProductName(programPath).toStdString());
    const bool verbose = options.m_nVerbose != 0;
    const LoadReport loaded = loadDescriptions(*m_model, folders, verbose);
    m_searches = std::make_unique<CBusSearch>(*m_worker, m_setup.network, m_setup.searchTimings);
    m_searches->Install();
    // The firmware update through the boot loader; its outcome is the
    // program's exit code.
    m_firmware = std::make_unique<CFirmwareUpdate>(
        *m_worker, m_workerHost.get(),
        [app = m_app.get()](int state) { app->SetExitCode(quint8(state)); });
    m_firmware->setRaiseBaud(options.m_nUpdateBaud != 0);
    m_firmware->Install();
    m_started = true;
    if (!m_worker->StartThread())
        return false;
    // The page jobs (10, 11) build the HTML view's page A.
    m_activities->setPageObject(std::make_shared<CfgPageJob>(CHmView::PageA));
    m_app->setWorker(m_activities.get());

    // Connecting shows the device's configuration: the HTML view's decisions
    // (CPageController) take the device the connect job merged, get its
    // description (job 18) when none is loaded, then its page (job 10) into
    // page A; its form posts go back through job 10.
    m_pageSources = std::make_unique<AppPageSources>(
        *m_app, m_comPortList.get(),
        CVersionResource(programPath).m_strVersion.trimmed().toStdString());
    CMainFrame::PageParts pages;
    if (m_setup.htmlView) {
        pages.model = m_model.get();
        pages.store = m_pageStore.get();
        pages.writer = m_pageWriter.get();
        pages.sources = m_pageSources.get();
        pages.startupReport = loaded.lines;
        pages.programList = verbose && loaded.lastLoaded;
    }
    m_frame = std::make_unique<CMainFrame>(*m_app, std::move(pages));
    if (CPageController *controller = m_frame->pageController())
        controller->SetModelDevice(
            [jobs = m_configJobs.get()](CDeviceInfo *record) { return jobs->cfgDevice(record); },
            CHmView::PageA);
    // The service-mode entry's dialog, owned by the frame.
    m_app->setServiceModeDialog([this](QString *selector, QString *password) {
        CServiceModeDlg dialog(m_frame.get());
        dialog.m_strSelector = *selector;
        dialog.m_strPassword = *password;
        if (dialog.DoModal() != QDialog::Accepted)
            return false;
        *selector = dialog.m_strSelector;
        *password = dialog.m_strPassword;
        return true;
    });
    installDeviceDialogs();
    installDocument();
    return true;
}

void StelvaneProgram::installDeviceDialogs()
{
    // The port setup, baud-rate and address dialogs, owned by the frame.
    m_app->setPortSetupDialog([this](CConfigApp::Connection *c, bool extended) {
        CCommSetupDlg dialog(
            m_comPortList.get(),
            [app = m_app.get()](const QString &text, int type) {
                return app->DoMessageBox(text, type);
            },
            m_frame.get());
        dialog.m_bExtendedBaud = extended;
        dialog.m_strPort = c->port;
        dialog.m_nBaudRate = c->baud;
        dialog.m_nBusAddress = c->address;
        if (dialog.DoModal() != QDialog::Accepted)
            return false;
        c->port = dialog.m_strPort;
        c->baud = dialog.m_nBaudRate;
        c->address = dialog.m_nBusAddress;
        return true;
    });
    m_app->setBaudDialog([this](bool extended) {
        CBaudDlg dialog(m_frame.get());
        dialog.m_bExtendedBaud = extended;
        const int result = dialog.DoModal();
        return result >= CBaudDlg::FirstRateId && result <= CBaudDlg::LastRateId ? result : 0;
    });
    m_app->setAddressDialog([this](QString *text) {
        CAddressDlg dialog(m_frame.get());
        dialog.m_strText = *text;
        if (dialog.DoModal() != QDialog::Accepted)
            return false;
        *text = dialog.m_strText;
        return true;
    });
}

void StelvaneProgram::installDocument()
{
    // The document: files by kind under the model lock, the compiler, the
    // File commands with their dialogs (owned by the frame), the reload of
    // a changed source, links of the HTML view and files dropped on the
    // frame.
    CMainFrame *frame = m_frame.get();
    CUpdateDoc::Hooks hooks;
    hooks.bindModel = [worker = m_worker.get()] { return worker->BindModelAndWait(); };
    hooks.notifyViews = [frame](int hint, qint64 value) { frame->NotifyViews(hint, value); };
    hooks.askOpenName = [frame](const QString &filter) {
        QFileDialog dialog(frame, QStringLiteral("Open"), QString(), filter);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                   ? dialog.selectedFiles().first()
                   : QString();
    };
    hooks.askSaveName = [frame](const QString &suggested) {
        QFileDialog dialog(frame, QStringLiteral("Save As"), suggested, QLatin1String(kSaveFilter));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("defg"));
        dialog.selectFile(suggested);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                   ? dialog.selectedFiles().first()
                   : QString();
    };
    hooks.titleChanged = [frame] { frame->UpdateTitle(); };
    CBusWorker *worker = m_worker.get();
    hooks.cancelJob = [worker](quint32 ms) { return worker->CancelAndWait(ms); };
    // The port's stop ends a job waiting on the bus, the stop event any
    // other wait of the worker; the thread is joined.
    hooks.terminateJob = [worker] { worker->StopThread(0); };
    hooks.waitCursor = [](bool on) {
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    m_document = std::make_unique<CUpdateDoc>(*m_app, *m_model, *m_setup.registry,
                                              &m_app->m_tempFiles, std::move(hooks));
    m_document->OnNewDocument();
    m_app->setReloadHandler([doc = m_document.get()](const QString &path) { doc->Reload(path); });
    if (CHmView *view = frame->htmlView())
        QObject::connect(view, &CHmView::openDocument, frame,
                         [doc = m_document.get(), frame](const QString &path) {
                             doc->OpenDocumentFile(path);
                             frame->updateCommandUi();
                         });
}

CConfigJobs::Folders StelvaneProgram::downloadFolders(CProgramFolders &folders)
{
    const QString common = folders.GetCommonDataFolder();
    const QString documents = folders.GetSpecialFolder(CProgramFolders::Documents);
    const bool fallback = QDir(common).absolutePath() == QDir(documents).absolutePath();
    return {fallback ? QString() : common, folders.GetUserDataFolder()};
}

void StelvaneProgram::wireModel()
{
    CDeviceConfig &model = *m_model;
    CConfigJobs *jobs = m_configJobs.get();
    CConfigApp *app = m_app.get();
    CDeviceList *devices = m_devices.get();
    AppWorkerHost *host = m_workerHost.get();
    // A model notification (0x9007 for a loaded file's device) names the
    // device record of the model's device.
    model.SetNotifier([app, jobs](int code, CfgDevice *device) {
        app->PostNotify(code, recordValue(jobs->recordOf(device)));
    });
    // A loaded file gets its entry in the device list, with the file's
    // identity: the entry is where the identity lives, the model's view of
    // it is refreshed from there.
    model.SetFileDeviceProvider([devices, jobs](const std::string &path, uint32_t configId,
                                                uint32_t serial, uint16_t type, uint16_t version,
                                                const std::string &descriptionId) -> CfgDevice * {
        CDeviceInfo *entry = devices->AddFile(QString::fromStdString(path));
        if (!entry)
            return nullptr;
        devices->Lock();
        entry->m_cfgId = configId;
        entry->m_serial = serial;
        entry->m_type = type;
        entry->m_prgVersion = version;
        if (!descriptionId.empty())
            entry->m_descriptionId = QString::fromStdString(descriptionId);
        devices->Unlock();
        return jobs->cfgDevice(entry);
    });
    model.SetErrorReporter(
        [host](const std::string &text) { host->messageBox(QString::fromStdString(text)); });
    model.SetDescriptionFolders(m_descriptionFolders);
}

bool StelvaneProgram::Show()
{
    if (!m_frame)
        return false;
    if (const auto &placement = m_setup.startupPlacement) {
        // Started by another program: over its main window, and maximised
        // when that is.
        showAtStartupPlacement(m_frame.get(), *placement);
    } else {
        m_frame->show();
    }
    // The file named on the command line is the document; one that cannot
    // be opened ends the start (after its box).
    const QString named = m_app->m_options.m_strFileName;
    if (!named.isEmpty() && m_document && !m_document->OpenDocumentFile(named))
        return false;
    m_frame->updateCommandUi();
    m_app->CompleteStart();
    return true;
}

void StelvaneProgram::Stop()
{
    if (m_frame)
        m_frame->closeTerminating();
}

int StelvaneProgram::Exit()
{
    if (m_exited)
        return m_exitCode;
    m_exited = true;
    // The document and the frame go first: the HTML view asks the running
    // job to end.
    if (m_document) {
        m_app->setReloadHandler({});
        m_document.reset();
    }
    m_frame.reset();
    if (m_started) {
        m_app->setWorker(nullptr);
        m_app->setStatusLine(nullptr);
        m_app->setServiceModeDialog({});
        m_app->setPortSetupDialog({});
        m_app->setBaudDialog({});
        m_app->setAddressDialog({});
        // Joined whatever time it takes (the time decides only what it
        // returns): an update it cut off has set its failure state before
        // the exit code is read below.
        m_worker->StopThread(m_worker->StopTimeout());
    }
    // The settings are the device list's connection: written while it is
    // still attached.
    m_exitCode = m_app->ExitInstance();
    m_app->setDeviceList(nullptr);
    if (m_started) {
        m_searches.reset();
        m_firmware.reset();
        m_configJobs.reset();
        m_activities.reset();
        m_worker.reset();
        m_app->setConfigModel(nullptr);
        m_model.reset();
    }
    return m_exitCode;
}
