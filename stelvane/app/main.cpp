#include "AppPageSources.h"
#include "AppWorkerHost.h"
#include "BusAddressing.h"
#include "CBusSearch.h"
#include "CBusWorker.h"
#include "CCommPort.h"
#include "CCommPortControl.h"
#include "CConfigApp.h"
#include "CConfigJobs.h"
#include "CDeviceConfig.h"
#include "CDeviceList.h"
#include "CHmView.h"
#include "CHtmlWriter.h"
#include "CMainFrame.h"
#include "CPageStore.h"
#include "CProgramFolders.h"
#include "CVersionResource.h"
#include "ComPortList.h"
#include "FileVersion.h"
#include "QueuedMessageBoxes.h"
#include "RegistryStore.h"
#include "WorkerActivityQueue.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>
#include <QWebEnginePage>
#include <QWebEngineView>

TAVRO_EMBED_FILE_VERSION(STELVANE_VERSION_TEXT);

// QtWebEngine frees one of its own objects through a base without a virtual
// destructor; a sanitizer build would stop there instead of showing pages.
extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}

namespace {

// The description programs the program brings along: appended to the
// program file, else the "cfg" folder's ".dfg" files.
void loadDescriptions(CDeviceConfig &model, const QString &programPath)
{
    ModelLockGuard lock(model.lock());
    if (QFileInfo(programPath).isFile() &&
        model.LoadFile(QDir::toNativeSeparators(programPath).toStdString(), 0, std::string()) != 0)
        return;
    const QDir folder(QFileInfo(programPath).absolutePath() + QStringLiteral("/cfg"));
    for (const QString &name : folder.entryList({QStringLiteral("*.dfg")}, QDir::Files))
        model.LoadFile(QDir::toNativeSeparators(folder.filePath(name)).toStdString(), 0,
                       std::string());
}

#ifdef STELVANE_TEST_HOOKS
// For tests of the whole program, in the test build of it only: with
// STELVANE_SHOWN_PAGE set, every page the view finishes loading is written to
// that file as the browser holds it.
void recordShownPages(CHmView *view)
{
    const QString path = qEnvironmentVariable("STELVANE_SHOWN_PAGE");
    if (path.isEmpty() || !view)
        return;
    QObject::connect(view->browser(), &QWebEngineView::loadFinished, view, [view, path](bool ok) {
        if (!ok)
            return;
        const QString url = view->browser()->url().fileName();
        view->browser()->page()->toHtml([path, url](const QString &html) {
            QSaveFile file(path);
            if (file.open(QIODevice::WriteOnly)) {
                file.write((url + QLatin1Char('\n') + html).toUtf8());
                file.commit();
            }
        });
    });
}
#endif

} // namespace

int main(int argc, char *argv[])
{
    // The HTML view's browser needs contexts shared before the application
    // exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("stelvane"));
    RegistryStore registry(QStringLiteral("stelvane"));
    CConfigApp app(registry);

    // Without a display (offscreen runs, scripts) a box would wait for no
    // one; the help text goes to stdout there only.
    const QString platform = QGuiApplication::platformName();
    const bool headless =
        platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
    app.setDefaultMessageBox([headless](const QString &text) {
        if (!headless)
            QMessageBox::information(nullptr, QStringLiteral("Stelvane"), text);
    });

    if (!app.InitInstance(QApplication::arguments().mid(1)))
        return app.ExitInstance();
    const CAppCommandLineInfo &options = app.m_options;

    // The device list with the serial ports, then the worker's port (its
    // boxes and the connect status queued to the UI thread) and the worker.
    CDeviceList devices;
    ComPortList comPorts;
    devices.AddSerialPorts(comPorts);
    app.setDeviceList(&devices);
    QObject uiContext;
    QueuedMessageBoxes portHost(&uiContext, [headless](const QString &text, const QString &title) {
        if (!headless)
            QMessageBox::critical(nullptr, title, text);
    });
    CCommPort::Options portOptions;
    portOptions.host = &portHost;
    portOptions.settleDelayMs = int(options.m_nPortDelay);
    CCommPort port(std::move(portOptions));
    if (port.IsUsbRadioLoaded()) {
        auto *usb = new CDeviceInfo(0, QStringLiteral("USBDLL"), 0);
        if (devices.Merge(usb) != usb)
            delete usb;
    }
    if (!options.m_strLogFile.isEmpty())
        port.StartLog(options.m_strLogFile);
    CCommPortControl portControl(port);
    BusAddressing addressing;
    addressing.SetAddressStepping(options.m_bAutoIncrement);
    AppWorkerHost workerHost(app);
    CBusWorker worker(portControl, devices, &workerHost, WorkerClock::system(),
                      {options.m_bHoldOpen, options.m_bZuxMode}, &addressing);
    worker.SetTarget(options.m_strPort, options.m_nBaudRate, options.m_nBusAddress);
    WorkerActivityQueue activities(worker, devices);
    app.setStatusLine(&worker.statusLine());
    app.setWorkerOptionsListener([&worker](const CAppCommandLineInfo &o) {
        worker.setSettings({o.m_bHoldOpen, o.m_bZuxMode});
    });
    // The configuration model and its jobs (connect, description, pages,
    // copy) and the searches, plugged into the worker's job table.
    CPageStore pageStore;
    CHtmlWriter pageWriter(&pageStore);
    CDeviceConfig model;
    model.SetHtmlWriter(&pageWriter);
    // A description or configuration file that cannot be loaded is said so
    // (the loads run on the worker: the box is queued to this thread).
    model.SetErrorReporter([&portHost](const std::string &text) {
        portHost.messageBox(QString::fromStdString(text), QStringLiteral("Stelvane"));
    });
    CProgramFolders folders;
    loadDescriptions(model, folders.GetProgramPath());
    CConfigJobs configJobs(worker, model, &workerHost,
                           {folders.GetCommonDataFolder(), folders.GetUserDataFolder()});
    configJobs.Install();
    CBusSearch searches(worker);
    searches.Install();
    if (!worker.StartThread())
        return app.ExitInstance();
    // The page jobs (10, 11) build the HTML view's page A.
    activities.setPageObject(std::make_shared<CfgPageJob>(CHmView::PageA));
    app.setWorker(&activities);

    int result = 0;
    {
        // Connecting shows the device's configuration: the HTML view's
        // decisions (CPageController) take the device the connect job merged,
        // get its description (job 18) when none is loaded, then its page
        // (job 10) into page A; its form posts go back through job 10.
        AppPageSources pageSources(app, &comPorts,
                                   CVersionResource().m_strVersion.trimmed().toStdString());
        CMainFrame::PageParts pages;
        pages.model = &model;
        pages.store = &pageStore;
        pages.writer = &pageWriter;
        pages.sources = &pageSources;
        CMainFrame frame(app, std::move(pages));
#ifdef STELVANE_TEST_HOOKS
        recordShownPages(frame.htmlView());
#endif
        frame.show();
        app.CompleteStart();
        result = qapp.exec();
    }
    app.setWorker(nullptr);
    app.setStatusLine(nullptr);
    worker.StopThread(worker.StopTimeout());
    app.setDeviceList(nullptr);
    const int code = app.ExitInstance();
    return result != 0 ? result : code;
}
