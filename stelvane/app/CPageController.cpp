/*
 * Turns posted button numbers and notification codes into application jobs, commands and page
 * requests to a PageView. A device takes a round trip: HintSelect brings its node to ShowNode,
 * which queues job 10 (or job 18 first, when its description is not loaded) and shows the waiting
 * page, until HintPage puts page A in its place. A firmware update does the same with StartUpdate
 * and HintUpdateResult, the document's path naming the file. A node chosen during a search waits
 * in m_pendingNode for HintSearchEnded. The list and model locks are held for short blocks and
 * released before the view is called.
 */
#include "CPageController.h"

#include "ActivityQueue.h"
#include "CConfigApp.h"
#include "CCopyPages.h"
#include "CDeviceConfig.h"
#include "CDeviceInfo.h"
#include "CDeviceIterator.h"
#include "CDeviceList.h"
#include "CFirmwareUpdate.h"
#include "CProgramPages.h"
#include "MessageBoxType.h"
#include "StelvaneCommands.h"
#include "WorkerHost.h"

#include <QFileInfo>

#include <cstdio>

namespace {
const char kNoDevice[] = "no device selected";
const char kUnknownFormat[] = "unable to show that format";
const char kUpdateRunning[] = "update in progress";
// Stands alone on the update page, or is followed by ": " and the fault of the update file.
const char kUpdateFailed[] = "update failed";
const char kNoBootLoaderText[] =
    "The Update has not been started\r\nNo boot loader connection could be established\r\n";
const char kRefusedText[] =
    "The Update has been refused\r\n\r\nSome possible reasons are:\r\n- the update does not "
    "fit to the device type (i.e. it is for another hardware)\r\n- the update file has been "
    "corrupted or manipulated\r\n- the update has a lower version number than the current "
    "firmware\r\n";
const char kSameVersionText[] =
    "The device has already the version of the update file.\r\n\r\nProgramming is not "
    "required and is not recomended\r\n(an automatic YES answer can be activated in the "
    "Settings menu)\r\nProgram anyway?";
const char kFailedText[] =
    "The Update process failed\r\n\r\nMost likely reasons are:\r\n- the communication is "
    "interrupted by another device on the communication line\r\n- unreliable function of the "
    "cable or the connectors\r\n- the communication is interrupted by some kind of noise\r\n- "
    "the power supply did fail within the update progress\r\n- another program on the PC has "
    "taken too much memory or computing capacity\r\n";
const char kFileFaultText[] = "The update file can not be used:\r\n";
// One of this and the next two texts ends the file fault box, depending on how far the update got
// before the fault was met.
const char kFileFaultUntouched[] = "Nothing has been sent to the device.\r\n";
const char kFileFaultNothingSent[] =
    "Nothing has been programmed; the device stays in its boot loader.\r\n";
const char kFileFaultInBootLoader[] =
    "Nothing more has been programmed; the device stays in its boot loader.\r\n";
} // namespace

// Keeps references, not copies: the application, model, sources and view must outlive the
// controller.
CPageController::CPageController(CConfigApp &app, CDeviceConfig &model, ProgramPageSources &sources,
                                 PageView &view)
    : m_app(app)
    , m_model(model)
    , m_sources(sources)
    , m_view(view)
{}

// Defaulted here rather than in the header, where CCopyPages is only declared: the unique_ptr
// needs the full type to delete it.
CPageController::~CPageController() = default;

void CPageController::SetCopyPages(std::unique_ptr<CCopyPages> pages)
{
    // Frees the pages set before. With null the copy actions and copy hints do nothing.
    m_copyPages = std::move(pages);
}

// Can be null, so callers check it before they lock or read the list.
CDeviceList *CPageController::devices() const
{
    return m_app.deviceList();
}

void CPageController::sendCommand(int id)
{
    // As if the operator had chosen the command: only when it is enabled.
    m_app.OnCommand(id);
}

// Runs the number through two switches: the first starts jobs and commands, the second serves the
// copy pages. The copy actions (5, 6, 8 and 9) pass the first one untouched, since its default
// acts only from 100 up.
void CPageController::OnAction(unsigned action, const std::string &value)
{
    switch (action) {
    case ActionApply:
        m_app.StartActivity(JobApplyPage, 0);
        break;
    case ActionConnect:
        // The start page offers it only for a connection someone chose; a
        // post of it all the same opens nothing else.
        if (m_app.connectionChosen())
            sendCommand(stelvanecmd::ShowVersion);
        break;
    case ActionSearchNetwork:
        sendCommand(stelvanecmd::TcpSearch);
        break;
    case ActionConnectTo:
        // The row's address text names the port (and the address); the
        // connection's baud stays.
        m_app.SetConnection(0, QString::fromStdString(value), 0);
        sendCommand(stelvanecmd::ShowVersion);
        break;
    case ActionUpdate:
        // The operator's option for rewriting the same version chooses between jobs 15 and 14.
        StartUpdate(m_app.m_options.m_bRewriteSame);
        break;
    // Goes back to the selected record by posting HintSelect, so the page is built along the same
    // path as a fresh selection. The waiting page covers the time until then.
    case ActionBack:
        m_view.ShowWaitingPage();
        if (CDeviceList *list = devices())
            m_app.PostNotify(HintSelect, recordValue(list->GetSelected()));
        break;
    default:
        // Tested before the subtraction, because the unsigned index of a smaller number would wrap
        // round. Action 102 gives index 2, the third row of the COM port list.
        if (action >= ActionComPortBase) {
            const auto ports = m_sources.ComPorts();
            const unsigned index = action - ActionComPortBase;
            // The list is asked for again at the time of the post, so an index past its end is
            // dropped instead of read.
            if (index >= ports.size())
                break;
            const QString port = QString::fromStdString(ports[index].value);
            if (m_sources.ZuxMode()) {
                // Here the address and baud are fixed, so the version is asked for directly. The
                // other branch knows the port alone and starts an address search on it.
                m_app.SetConnection(ZuxAddress, port, ZuxBaud);
                sendCommand(stelvanecmd::ShowVersion);
            } else {
                m_app.SetConnection(0, port, ComPortSearchBaud);
                sendCommand(stelvanecmd::SearchAddresses);
            }
        }
        // The tab (99) does nothing.
        break;
    }
    // Without copy pages there is nothing left to do; the actions above have already run.
    if (!m_copyPages)
        return;
    switch (action) {
    case ActionCopy:
        m_copyPages->MarkCopyTargets();
        m_copyPages->ShowCopyProgress(0);
        break;
    case ActionSelectAll:
        m_copyPages->MarkCopyTargets();
        // The argument tells the mark change: +1 for select all, -1 for unselect all, and 0 when
        // HintCopyPage opens the page.
        m_copyPages->ShowCopyPage(+1);
        break;
    case ActionUnselectAll:
        m_copyPages->MarkCopyTargets();
        m_copyPages->ShowCopyPage(-1);
        break;
    case ActionRetry:
        m_copyPages->Retry();
        break;
    default:
        break;
    }
}

// Empty without a document as well as for a document without a path; callers that start a job
// treat both as no update file.
QString CPageController::updatePath() const
{
    const DocumentHost *document = m_app.document();
    return document ? document->PathName() : QString();
}

void CPageController::ShowUpdatePage(bool withButton, const std::string &text)
{
    m_view.ShowUpdatePage(updatePath().toStdString(), withButton, text);
}

void CPageController::StartUpdate(bool rewrite)
{
    const QString path = updatePath();
    if (path.isEmpty())
        return;
    // Shown before the job starts and without the button, so the page offers no second start while
    // the update runs.
    ShowUpdatePage(false, kUpdateRunning);
    m_app.StartActivity(
        Activity(rewrite ? CFirmwareUpdate::JobUpdateAlways : CFirmwareUpdate::JobUpdate,
                 JobData{0, std::make_shared<UpdateFileJob>(path), nullptr}));
}

// A fault of the file is handled first and returns, so the outcome's state counts only when the
// file was fine.
void CPageController::ShowUpdateResult(qint64 value)
{
    const CFirmwareUpdate::Outcome outcome = CFirmwareUpdate::Outcome::fromValue(value);
    if (outcome.fault != CFirmwareUpdate::FileFine) {
        // The file is at fault, not the line: its name and what is wrong.
        const QString path = updatePath();
        const QString name = QFileInfo(path).fileName();
        // The box describes the fault with the full path, the page below with the bare file name.
        // The ending is chosen in order: device untouched, then a record already sent, else
        // nothing programmed.
        m_app.DoMessageBox(QLatin1String(kFileFaultText) +
                               CFirmwareUpdate::FileFaultText(outcome.fault, outcome.line, path) +
                               QStringLiteral(".\r\n\r\n") +
                               QLatin1String(outcome.deviceUntouched() ? kFileFaultUntouched
                                             : outcome.recordSent      ? kFileFaultInBootLoader
                                                                       : kFileFaultNothingSent),
                           msgbox::Ok | msgbox::IconError);
        ShowUpdatePage(
            true,
            kUpdateFailed + std::string(": ") +
                CFirmwareUpdate::FileFaultText(outcome.fault, outcome.line, name).toStdString());
        return;
    }
    switch (outcome.state) {
    case CFirmwareUpdate::Programmed:
        ShowUpdatePage(true, "update successful");
        break;
    case CFirmwareUpdate::NoBootLoader:
        m_app.DoMessageBox(QLatin1String(kNoBootLoaderText), msgbox::Ok | msgbox::IconError);
        ShowUpdatePage(true, "update did not start");
        break;
    case CFirmwareUpdate::Refused:
        m_app.DoMessageBox(QLatin1String(kRefusedText), msgbox::Ok | msgbox::IconError);
        ShowUpdatePage(true, kUpdateFailed);
        break;
    // The device is still in its boot loader while the question is up. Yes queues the rewriting
    // job, which goes on from there; No, or a path that has become empty, must queue the job that
    // leaves the boot loader. DefaultButton2 makes No the preset answer.
    case CFirmwareUpdate::SameVersion:
        if (m_app.DoMessageBox(QLatin1String(kSameVersionText),
                               msgbox::YesNo | msgbox::IconQuestion | msgbox::DefaultButton2) ==
            msgbox::AnswerYes) {
            // Read after the answer, so the document as it stands then decides.
            const QString path = updatePath();
            if (!path.isEmpty()) {
                m_app.QueueActivity(
                    Activity(CFirmwareUpdate::JobUpdateAlways,
                             JobData{0, std::make_shared<UpdateFileJob>(path), nullptr}));
                // Leaves the whole switch, past the JobLeaveBootLoader below, which would
                // otherwise be queued behind the rewrite. The page keeps its text until the next
                // result arrives.
                break;
            }
            ShowUpdatePage(true, kUpdateFailed);
        } else {
            ShowUpdatePage(true, "update canceled");
        }
        m_app.QueueActivity(CFirmwareUpdate::JobLeaveBootLoader, 0);
        break;
    // Takes the failed state and whatever other state has no case of its own.
    default:
        m_app.DoMessageBox(QLatin1String(kFailedText), msgbox::Ok | msgbox::IconError);
        ShowUpdatePage(true, kUpdateFailed);
        break;
    }
}

void CPageController::SelectForView(CDeviceInfo *node)
{
    CDeviceList *list = devices();
    if (!node || !list)
        return;
    // An offline node or a file entry leaves the list's selection as it was; the status line is
    // still brought up to date below.
    if (!node->IsOffline() && !node->IsFileEntry())
        list->SetSelected(node);
    m_app.refreshSelection();
    m_app.PostStatusIdle();
}

// Marks the node as shown, then either parks it while a search runs or selects it and picks its
// page: an error page, a page built here for a file entry, or a queued job with the waiting page.
void CPageController::ShowNode(CDeviceInfo *node)
{
    CDeviceList *list = devices();
    if (!node || !list)
        return;
    if (!node->IsDevice())
        m_app.QueueActivity(JobCancel, 0);
    // What is needed later is copied out under the list's lock, so the document, view and model
    // are used without holding it.
    list->Lock();
    // Set before the search check on purpose: HintSearchEnded counts these flags, and a parked
    // node must be among them.
    node->m_flags |= ShownFlag;
    const bool hasIdentity = node->HasIdentity();
    const bool fileEntry = node->IsFileEntry();
    const std::string descriptionId = node->GetDescriptionId().toStdString();
    const quint32 configId = node->m_cfgId;
    const QString filePath = fileEntry ? node->GetPortName() : QString();
    list->Unlock();
    if (m_app.m_bSearchRunning) {
        // A later choice replaces an earlier one; HintSearchEnded takes the node up again.
        m_pendingNode = node;
        return;
    }
    // Another device's configuration is no longer the open file's: the
    // document lets go of its path (its own file's entry keeps it, so Save
    // goes on writing that file).
    if (DocumentHost *document = m_app.document())
        if (!fileEntry || !document->OwnsFile(filePath))
            document->EnterEmptyState();
    SelectForView(node);
    // Comes after the selection, so a node without identity, such as a port, can still become the
    // selected one.
    if (!hasIdentity) {
        m_view.ShowErrorStartPage(kNoDevice);
        return;
    }
    // The page job selects the device in the model on the worker (the
    // model's device records are the jobs'); here it is only asked whether a
    // description for it is loaded.
    bool known = false;
    {
        // The inner block ends the lock before the view is called, whose Show operations take the
        // model lock themselves.
        ModelLockGuard lock(m_model.lock());
        known = m_model.programs().FindForDevice(descriptionId, configId) != nullptr;
    }
    if (known && fileEntry) {
        // A file's configuration: built here into page A for that entry.
        bool built = false;
        {
            ModelLockGuard lock(m_model.lock());
            CfgDevice *device = m_modelDevice ? m_modelDevice(node) : nullptr;
            // Stops at the first failure: without a model record, or when the model does not
            // select it, no page is built and the error page is shown.
            built = device && m_model.SelectDevice(device) && m_model.ApplyAndBuildPage(m_pageName);
        }
        if (built)
            m_view.ShowPageA();
        else
            m_view.ShowErrorStartPage(kNoDevice);
    } else if (known) {
        // The waiting page appears only if the job was accepted; otherwise no job would come to
        // replace it, and the present page stays.
        if (m_app.QueueActivity(JobApplyPage, 0))
            m_view.ShowWaitingPage();
    } else if (fileEntry) {
        // A file entry has no device to fetch a description from, so it ends here. For a device,
        // job 18 runs first, then HintDescription queues job 10.
        m_view.ShowErrorStartPage(kUnknownFormat);
    } else if (m_app.QueueActivity(JobDescription, 0)) {
        m_view.ShowWaitingPage();
    }
}

void CPageController::OnUpdate(int hint, qint64 value)
{
    switch (hint) {
    case HintSelect:
        ShowNode(recordOf(value));
        break;
    case HintStatusText: {
        const char *text = CConfigApp::staticTextOf(value);
        m_view.ShowStatusText(text ? text : "");
        break;
    }
    case HintPage:
        if (value != 0)
            m_view.ShowPageA();
        else
            m_view.ShowCommunicationError();
        break;
    case HintRebuild:
        m_app.QueueActivity(JobBuildPage, 0);
        break;
    case HintConnectFailed: {
        quint8 address = 0;
        QString port;
        quint32 baud = 0;
        m_app.GetConnection(&address, &port, &baud);
        char text[512];
        // Address 5 on COM3 at 115200 gives "connect to 05 @ COM3 ( 115200 Baud ) failed". A
        // longer port name is cut to the buffer's size.
        std::snprintf(text, sizeof text, "connect to %02X @ %s ( %u Baud ) failed", address,
                      port.toLocal8Bit().constData(), unsigned(baud));
        m_view.ShowErrorStartPage(text);
        break;
    }
    case HintDescription:
        // Without a record the selection stays, and the page job is queued for it all the same.
        if (CDeviceInfo *node = recordOf(value))
            SelectForView(node);
        if (m_app.QueueActivity(JobApplyPage, 0))
            m_view.ShowWaitingPage();
        break;
    case HintSearchEnded: {
        CDeviceInfo *pending = m_pendingNode;
        // Cleared before ShowNode runs, which may park a node here again.
        m_pendingNode = nullptr;
        int shown = 0;
        if (pending) {
            if (CDeviceList *list = devices()) {
                CDeviceIterator it(list->Lock(), ShownFlag);
                while (it.Next())
                    ++shown;
                list->Unlock();
            }
        }
        // One flagged node means the operator opened just that device during the search, so it is
        // shown. With two or more, or with none parked, the search result lets the operator
        // choose.
        if (shown == 1)
            ShowNode(pending);
        else
            m_view.ShowSearchResult();
        break;
    }
    case HintUpdateFile: {
        // An update file became the document: its page for a device, else
        // no document.
        CDeviceList *list = devices();
        bool device = false;
        if (list) {
            list->Lock();
            const CDeviceInfo *node = list->GetSelectedDevice();
            // Decided under the lock, acted on after it is released.
            device = node && node->IsDevice();
            list->Unlock();
        }
        if (device)
            ShowUpdatePage(true, "");
        else if (DocumentHost *document = m_app.document())
            document->EnterEmptyState();
        break;
    }
    case HintUpdateResult:
        ShowUpdateResult(value);
        break;
    case HintFormatOverview:
        m_view.ShowFormatOverview();
        break;
    case HintCompiled:
        // The compiler's listing, whatever its exit status said.
        if (const DocumentHost *document = m_app.document()) {
            const QString listing = document->ListingFile();
            if (!listing.isEmpty())
                m_view.ShowCompilerListing(listing.toStdString());
        }
        break;
    case HintServiceLevel: {
        // The service level changed: the last post is checked again.
        ModelLockGuard lock(m_model.lock());
        m_model.ResetPostState();
        std::string ignored;
        // Reset and check share one lock, so no job holding the model lock comes between them. The
        // text it returns is not shown.
        m_model.FinishPost(ignored);
        break;
    }
    case HintCopyPage:
        if (m_copyPages)
            m_copyPages->ShowCopyPage(0);
        break;
    case HintCopyResult:
        // Folds a nonzero value to 1, so ShowCopyProgress gets 1 for written and 0 for failed.
        if (m_copyPages)
            m_copyPages->ShowCopyProgress(value != 0 ? 1 : 0);
        break;
    default:
        break;
    }
}
