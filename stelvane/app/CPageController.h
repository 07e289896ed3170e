#pragma once

// The decisions of the HTML view, kept apart from the browser so they can be
// tested without one: what a page's button starts (the number of a posted
// "u" button), what each worker notification shows, and which job shows a
// device (its page when its description is known, else the description's
// download first). The view only writes and shows the pages it is told to.

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <string>

class CConfigApp;
class CCopyPages;
class CDeviceConfig;
struct CfgDevice;
class CDeviceInfo;
class CDeviceList;
class ProgramPageSources;

// What the controller needs of the HTML view. The Show operations write page
// A under the model lock and show it; false when the page could not be
// written.
class PageView
{
public:
    virtual ~PageView() = default;
    virtual bool ShowStartScreen() = 0;
    virtual bool ShowSearchResult() = 0;
    virtual bool ShowStatusText(const std::string &text) = 0;
    virtual bool ShowErrorStartPage(const std::string &text) = 0;
    virtual bool ShowCommunicationError() = 0;
    // The loaded description programs and the compiler command.
    virtual bool ShowFormatOverview() = 0;
    // The description compiler's listing file.
    virtual bool ShowCompilerListing(const std::string &path) = 0;
    // The update file, its button and the outcome text (none: empty).
    virtual bool ShowUpdatePage(const std::string &updatePath, bool withButton,
                                const std::string &text) = 0;
    // Page A as a job wrote it (shown again when it is already shown).
    virtual void ShowPageA() = 0;
    // Page B: "collecting configuration data ...".
    virtual void ShowWaitingPage() = 0;
};

class CPageController
{
public:
    // The page actions: the numbers of the posted "u" buttons.
    enum Action : unsigned {
        ActionApply = 0, // a configuration post: job 10 applies it and rebuilds page A
        ActionUpdate = 1,
        ActionConnect = 2,
        ActionSearchNetwork = 3,
        ActionConnectTo = 4, // a device or network row; the value is its address
        ActionCopy = 5,
        ActionSelectAll = 6,
        ActionBack = 7, // "Cancel" / "OK"
        ActionRetry = 8,
        ActionUnselectAll = 9,
        ActionTab = 99,
        ActionComPortBase = 100, // + the index of the COM port row
    };
    // The worker's notifications the view reacts to.
    enum Hint : int {
        HintFormatOverview = 0x8009, // "&Format Overview", from the document
        HintSelect = 0x9005,
        HintStatusText = 0x9008,
        HintPage = 0x9009,
        HintCompiled = 0x900A, // the description compiler ended
        HintRebuild = 0x900B,
        HintUpdateFile = 0x900C,
        HintUpdateResult = 0x900D,
        HintConnectFailed = 0x900E,
        HintDescription = 0x900F,
        HintSearchEnded = 0x9010,
        HintServiceLevel = 0x9012,
        HintCopyPage = 0x9013,   // "&Copy Configuration ..."
        HintCopyResult = 0x9014, // job 21 ended: 1 written, 0 failed
    };
    enum Job : int {
        JobCancel = 1,
        JobApplyPage = 10,
        JobBuildPage = 11,
        JobDescription = 18,
    };
    // A node shown since the last search began (the search result's
    // "found" mark).
    static constexpr quint32 ShownFlag = 0x02;
    static constexpr quint32 ComPortSearchBaud = 115200;
    static constexpr quint8 ZuxAddress = 0xF1;
    static constexpr quint32 ZuxBaud = 9600;

    CPageController(CConfigApp &app, CDeviceConfig &model, ProgramPageSources &sources,
                    PageView &view);
    ~CPageController();

    // The action the model returned for a post, with the posted button's
    // value (the waiting page is already shown for action 0).
    void OnAction(unsigned action, const std::string &value);
    // A worker notification after the application had its share.
    void OnUpdate(int hint, qint64 value);
    void ShowNode(CDeviceInfo *node);
    // The firmware update: its page, its start (job 15 with `rewrite`, else
    // 14, with the document's update file) and its outcome (0x900D); a fault
    // of the update file is told as one, with the file's name.
    void ShowUpdatePage(bool withButton, const std::string &text);
    void StartUpdate(bool rewrite);
    // The value of 0x900D (CFirmwareUpdate::Outcome).
    void ShowUpdateResult(qint64 value);
    // Makes the node the list's selection (ports too, not the root or a
    // file) and puts its connection into the status line.
    void SelectForView(CDeviceInfo *node);
    // A device found while a search runs, shown when the search has ended.
    CDeviceInfo *pendingNode() const { return m_pendingNode; }
    // The model's record of a tree node (the configuration jobs keep them),
    // and the page the model writes a file entry's configuration into: a
    // file entry is shown here, under the model lock, not by a page job
    // (which works on the list's selected device).
    using ModelDevice = std::function<CfgDevice *(CDeviceInfo *)>;
    void SetModelDevice(ModelDevice device, std::string pageName)
    {
        m_modelDevice = std::move(device);
        m_pageName = std::move(pageName);
    }

    // The configuration copy pages (hint 0x9013, the copy jobs' ends, the
    // actions 5, 6, 8 and 9).
    void SetCopyPages(std::unique_ptr<CCopyPages> pages);
    CCopyPages *copyPages() const { return m_copyPages.get(); }

private:
    QString updatePath() const;
    CDeviceList *devices() const;
    void sendCommand(int id);

    CConfigApp &m_app;
    CDeviceConfig &m_model;
    ProgramPageSources &m_sources;
    PageView &m_view;
    CDeviceInfo *m_pendingNode = nullptr;
    ModelDevice m_modelDevice;
    std::string m_pageName;
    std::unique_ptr<CCopyPages> m_copyPages;
};
