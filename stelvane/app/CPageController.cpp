#include "CPageController.h"

#include "CConfigApp.h"
#include "CDeviceConfig.h"
#include "CDeviceInfo.h"
#include "CDeviceIterator.h"
#include "CDeviceList.h"
#include "CProgramPages.h"
#include "StelvaneCommands.h"
#include "WorkerHost.h"

#include <cstdio>

namespace {
const char kNoDevice[] = "no device selected";
const char kUnknownFormat[] = "unable to show that format";
} // namespace

CPageController::CPageController(CConfigApp &app, CDeviceConfig &model, ProgramPageSources &sources,
                                 PageView &view)
    : m_app(app)
    , m_model(model)
    , m_sources(sources)
    , m_view(view)
{}

CDeviceList *CPageController::devices() const
{
    return m_app.deviceList();
}

void CPageController::sendCommand(int id)
{
    // As if the operator had chosen the command: only when it is enabled.
    m_app.OnCommand(id);
}

void CPageController::OnAction(unsigned action, const std::string &value)
{
    switch (action) {
    case ActionApply:
        m_app.StartActivity(JobApplyPage, 0);
        break;
    case ActionConnect:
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
    case ActionBack:
        m_view.ShowWaitingPage();
        if (CDeviceList *list = devices())
            m_app.PostNotify(HintSelect, recordValue(list->GetSelected()));
        break;
    default:
        if (action >= ActionComPortBase) {
            const auto ports = m_sources.ComPorts();
            const unsigned index = action - ActionComPortBase;
            if (index >= ports.size())
                break;
            const QString port = QString::fromStdString(ports[index].value);
            if (m_sources.ZuxMode()) {
                m_app.SetConnection(ZuxAddress, port, ZuxBaud);
                sendCommand(stelvanecmd::ShowVersion);
            } else {
                m_app.SetConnection(0, port, ComPortSearchBaud);
                sendCommand(stelvanecmd::SearchAddresses);
            }
        }
        // The update (1) and copy (5, 6, 8, 9) pages belong to the parts
        // that build them; the tab (99) does nothing.
        break;
    }
}

void CPageController::SelectForView(CDeviceInfo *node)
{
    CDeviceList *list = devices();
    if (!node || !list)
        return;
    if (!node->IsOffline() && !node->IsFileEntry())
        list->SetSelected(node);
    m_app.refreshSelection();
    m_app.PostStatusIdle();
}

void CPageController::ShowNode(CDeviceInfo *node)
{
    CDeviceList *list = devices();
    if (!node || !list)
        return;
    if (!node->IsDevice())
        m_app.QueueActivity(JobCancel, 0);
    list->Lock();
    node->m_flags |= ShownFlag;
    const bool hasIdentity = node->HasIdentity();
    const bool fileEntry = node->IsFileEntry();
    const std::string descriptionId = node->GetDescriptionId().toStdString();
    const quint32 configId = node->m_cfgId;
    const QString filePath = fileEntry ? node->GetPortName() : QString();
    list->Unlock();
    if (m_app.m_bSearchRunning) {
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
    if (!hasIdentity) {
        m_view.ShowErrorStartPage(kNoDevice);
        return;
    }
    // The page job selects the device in the model on the worker (the
    // model's device records are the jobs'); here it is only asked whether a
    // description for it is loaded.
    bool known = false;
    {
        ModelLockGuard lock(m_model.lock());
        known = m_model.programs().FindForDevice(descriptionId, configId) != nullptr;
    }
    if (known && fileEntry) {
        // A file's configuration: built here into page A for that entry.
        bool built = false;
        {
            ModelLockGuard lock(m_model.lock());
            CfgDevice *device = m_modelDevice ? m_modelDevice(node) : nullptr;
            built = device && m_model.SelectDevice(device) && m_model.ApplyAndBuildPage(m_pageName);
        }
        if (built)
            m_view.ShowPageA();
        else
            m_view.ShowErrorStartPage(kNoDevice);
    } else if (known) {
        if (m_app.QueueActivity(JobApplyPage, 0))
            m_view.ShowWaitingPage();
    } else if (fileEntry) {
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
        std::snprintf(text, sizeof text, "connect to %02X @ %s ( %u Baud ) failed", address,
                      port.toLocal8Bit().constData(), unsigned(baud));
        m_view.ShowErrorStartPage(text);
        break;
    }
    case HintDescription:
        if (CDeviceInfo *node = recordOf(value))
            SelectForView(node);
        if (m_app.QueueActivity(JobApplyPage, 0))
            m_view.ShowWaitingPage();
        break;
    case HintSearchEnded: {
        CDeviceInfo *pending = m_pendingNode;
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
        if (shown == 1)
            ShowNode(pending);
        else
            m_view.ShowSearchResult();
        break;
    }
    case HintFormatOverview:
        m_view.ShowFormatOverview();
        break;
    case HintServiceLevel: {
        // The service level changed: the last post is checked again.
        ModelLockGuard lock(m_model.lock());
        m_model.ResetPostState();
        std::string ignored;
        m_model.FinishPost(ignored);
        break;
    }
    default:
        break;
    }
}
