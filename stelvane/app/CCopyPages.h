#pragma once

// The pages that copy the selected device's configuration into other devices
// of the same configuration scheme (the same configuration id): the copy page
// offers the possible targets as a tree of check boxes, the progress page
// shows each chosen target's result while the worker writes one target after
// the other (job 21, the source as the job's second record, the target as its
// device). Each job's end (0x9014) writes the next progress page and queues
// the next target; "Retry" starts the chain again with the first target whose
// write failed or never happened.
//
// Pages are written into page A under the model lock; the tree is walked
// under the device list's lock, which is released before the page is shown.
// No widgets: the controller of the HTML view owns it, the view only shows
// page A.

#include <QtGlobal>

#include <string>
#include <vector>

class CConfigApp;
class CDeviceConfig;
class CDeviceInfo;
class CHtmlWriter;
class PageView;
class ProgramPageSources;

class CCopyPages
{
public:
    // Tree flags, rewritten on every node each time the targets are
    // collected.
    static constexpr quint32 TargetFlag = 0x04;
    static constexpr quint32 PathFlag = 0x08;
    // A target's copy state: chosen, and the last write into it succeeded.
    static constexpr quint32 Chosen = 0x80000000u;
    static constexpr quint32 Written = 0x1;
    static constexpr int JobCopy = 21;
    static constexpr const char *NoTargetText =
        "No compatible device found. A configuration can only be copied into devices that "
        "implement the same configuration scheme.<br />\r\nIf there are compatible devices "
        "connected to the PC but Stelvane does not know about them yet, it is required to make "
        "them known first. <br />\r\nThe 'Search addresses', 'TCP search' and 'show Version' "
        "(after using 'Port Setup') commands will do that for you. <br />\r\nAll mentioned "
        "commands are located in the 'Device' menu and can be reached as well using the context "
        "menu (right mouse button) in the tree view on the left.";

    CCopyPages(CConfigApp &app, CDeviceConfig &model, CHtmlWriter &writer,
               ProgramPageSources &sources, PageView &view, std::string pageName);

    // The possible targets of the selection's configuration: direction +1
    // checks every box, -1 none, 0 only a single target's.
    void ShowCopyPage(int direction);
    // The chosen boxes of the last post ("v" and the target's index).
    void MarkCopyTargets();
    // The progress page; `result` (0 failure, 1 success) belongs to the
    // target being written. Queues the job for the next target.
    void ShowCopyProgress(int result);
    // "Retry": the chain starts again with the first target not written.
    void Retry();

    // Index 0 the source, then the targets in tree order.
    const std::vector<CDeviceInfo *> &targets() const { return m_targets; }
    // Index 0 the target being written (0: none), then per target Chosen and
    // Written.
    const std::vector<quint32> &states() const { return m_states; }

private:
    int CollectCopyTargets(CDeviceInfo *root, CDeviceInfo *source, int direction);
    void WriteCopyTree(unsigned &counter, CDeviceInfo *first, bool checked,
                       const std::string &indent);
    void WriteCopyTreeNode(unsigned &counter, CDeviceInfo *node, bool checked);
    // The target's row; true when it shows an error.
    bool WriteCopyRow(unsigned index, const char *stateText);
    void WriteResultRow(int status, const std::vector<std::string> &cells);
    void line(const std::string &indent, const char *element);

    CConfigApp &m_app;
    CDeviceConfig &m_model;
    CHtmlWriter &m_html;
    ProgramPageSources &m_sources;
    PageView &m_view;
    std::string m_pageName;
    std::vector<CDeviceInfo *> m_targets;
    std::vector<quint32> m_states;
};
