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
#include "CHtmlWriter.h"
#include "CMainFrame.h"
#include "CPageStore.h"
#include "CProgramFolders.h"
#include "ComPortList.h"
#include "FileVersion.h"
#include "QueuedMessageBoxes.h"
#include "RegistryStore.h"
#include "WorkerActivityQueue.h"

#include <QApplication>
#include <QMessageBox>
#include <QTextBrowser>

TAVRO_EMBED_FILE_VERSION(STELVANE_VERSION_TEXT);

int main(int argc, char *argv[])
{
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
    CProgramFolders folders;
    CConfigJobs configJobs(worker, model, &workerHost,
                           {folders.GetCommonDataFolder(), folders.GetUserDataFolder()});
    configJobs.Install();
    CBusSearch searches(worker);
    searches.Install();
    if (!worker.StartThread())
        return app.ExitInstance();
    app.setWorker(&activities);

    int result = 0;
    {
        CMainFrame frame(app);
        // Connecting shows the device's configuration: a device merged by
        // the connect job gets its description (job 18), then its page (job
        // 10), which goes into the page column.
        const auto page = std::make_shared<CfgPageJob>("pagea.htm");
        QObject::connect(
            &frame, &CMainFrame::workerNotified, &frame, [&, page](int code, qint64 value) {
                CDeviceInfo *record = recordOf(value);
                switch (code) {
                case CBusWorker::NotifyAdded:
                case CBusWorker::NotifyUpdated:
                    // Only the connection's device, not every
                    // device a search finds.
                    if (record && record->IsDevice() && record->m_cfgId != 0 &&
                        record->m_address == worker.targetAddress() &&
                        record->GetPortName().endsWith(worker.targetPortName()))
                        worker.QueueAndStart(CConfigJobs::JobDescription, {0, nullptr, record},
                                             record);
                    break;
                case CConfigJobs::NotifyDescription:
                    if (record)
                        worker.QueueAndStart(CConfigJobs::JobApplyPage, {0, page, nullptr}, record);
                    break;
                case CConfigJobs::NotifyPage:
                    if (value != 0)
                        if (auto *view = frame.findChild<QTextBrowser *>())
                            if (auto text = pageStore.Get(page->pageName))
                                view->setHtml(QString::fromStdString(*text));
                    break;
                default:
                    break;
                }
            });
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
