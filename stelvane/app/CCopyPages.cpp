/*
 * Builds the two HTML pages that copy one device's configuration into others with the same
 * configuration id. ShowCopyPage collects the candidates into m_targets and draws them as check
 * boxes, MarkCopyTargets turns the posted boxes into states, and ShowCopyProgress then runs once
 * per written target, recording its result, redrawing the table and queueing the next job.
 * m_targets and m_states run in parallel, but slot 0 is special: the source in one, the index of
 * the target being written in the other. The copy page therefore has to come first, then the
 * marking, then the progress calls.
 */
#include "CCopyPages.h"

#include "ActivityQueue.h"
#include "CConfigApp.h"
#include "CDeviceConfig.h"
#include "CDeviceInfo.h"
#include "CDeviceIterator.h"
#include "CDeviceList.h"
#include "CHtmlWriter.h"
#include "CPageController.h"
#include "CProgramPages.h"

#include <cstdio>

namespace {
const char kOnlyTab[] = "u99";
const char kCopyButton[] = "u5";
const char kSelectAllButton[] = "u6";
const char kBackButton[] = "u7";
const char kRetryButton[] = "u8";
const char kUnselectAllButton[] = "u9";
// Blank lines around the tree, as the page always had them.
const char kTreeMargin[] = "\r\n\r\n\r\n\r\n\r\n\r\n";

// The address appears as two upper-case hex digits: address 21 gives "ADR 15".
std::string addressLabel(const CDeviceInfo &node)
{
    char text[16];
    std::snprintf(text, sizeof text, "ADR %02X", unsigned(node.m_address));
    return text;
}

// Whether a node from `first` on (its following siblings and all their
// descendants) is a copy target.
bool anyTarget(CDeviceInfo *first)
{
    if (!first)
        return false;
    // The filter passes only nodes carrying TargetFlag, so the answer is right only after
    // CollectCopyTargets has set the flags.
    CDeviceIterator it(first, CCopyPages::TargetFlag);
    return it.Next() != nullptr;
}
} // namespace

// Apart from the page name only references are kept, so the objects passed in must outlive this
// one.
CCopyPages::CCopyPages(CConfigApp &app, CDeviceConfig &model, CHtmlWriter &writer,
                       ProgramPageSources &sources, PageView &view, std::string pageName)
    : m_app(app)
    , m_model(model)
    , m_html(writer)
    , m_sources(sources)
    , m_view(view)
    , m_pageName(std::move(pageName))
{}

void CCopyPages::line(const std::string &indent, const char *element)
{
    m_html.WriteRaw("\r\n" + indent + element);
}

// The size of the result is the number of targets and its sign tells whether the boxes are drawn
// checked. Three targets with direction 0 give -3, a single one gives 1, and no target gives 0
// whatever the direction.
int CCopyPages::CollectCopyTargets(CDeviceInfo *root, CDeviceInfo *source, int direction)
{
    // Slot 0 is filled even when nothing is selected, so target numbers start at 1 in both
    // vectors.
    m_targets.assign(1, source);
    m_states.assign(1, 0);
    // Devices of the source's scheme, in tree order (a source without any
    // identity has none).
    if (source && source->HasIdentity()) {
        CDeviceIterator it(root, CDeviceIterator::Devices);
        while (CDeviceInfo *node = it.Next()) {
            if (node != source && node->m_cfgId == source->m_cfgId) {
                m_targets.push_back(node);
                m_states.push_back(0);
            }
        }
    }
    // Marks of an earlier collection have to go first, or devices of another scheme would still be
    // drawn.
    if (root)
        root->UpdateFlags(0, TargetFlag | PathFlag, 0);
    for (std::size_t i = 1; i < m_targets.size(); ++i) {
        m_targets[i]->m_flags |= TargetFlag;
        // Every ancestor is marked so that the tree walk, which skips unmarked nodes, can reach a
        // target deep in the tree.
        for (CDeviceInfo *up = m_targets[i]->m_parent; up; up = up->m_parent)
            up->m_flags |= PathFlag;
    }
    const int count = int(m_targets.size() - 1);
    const bool checked = direction > 0 || (direction == 0 && count == 1);
    if (count > 0) {
        m_html.WriteRaw(kTreeMargin);
        // Counting starts at 1 because index 0 is the source, which gets no box.
        unsigned counter = 1;
        WriteCopyTree(counter, root, checked, std::string());
        m_html.WriteRaw(kTreeMargin);
    }
    return checked ? count : -count;
}

// Draws one level and recurses into children that contain targets. With siblings A, B and C where
// only A and C are targets, A opens the wire, B is skipped, and C closes the wire and is drawn as
// the tail.
void CCopyPages::WriteCopyTree(unsigned &counter, CDeviceInfo *first, bool checked,
                               const std::string &outerIndent)
{
    const std::string indent = outerIndent + "  ";
    bool wireOpen = false;
    for (CDeviceInfo *node = first; node; node = node->m_next) {
        if (!(node->m_flags & (TargetFlag | PathFlag)))
            continue;
        const bool inner = anyTarget(node->m_firstChild);
        // A marked node is a target or has one below it, so this finds out whether another sibling
        // will be drawn. An opened wire is thus always followed by a tail node that closes it.
        if (anyTarget(node->m_next)) {
            // Not the last of its level: on the wire down to the next one.
            if (!wireOpen) {
                line(indent, "<div class='treewire'>");
                wireOpen = true;
            }
            line(indent, "<div class='treenode'>");
            WriteCopyTreeNode(counter, node, checked);
            if (inner)
                WriteCopyTree(counter, node->m_firstChild, checked, indent);
            line(indent, "</div>");
            continue;
        }
        if (wireOpen)
            line(indent, "</div>");
        line(indent, "<div class='treetail'>");
        line(indent, "<div class='tailnode'>");
        WriteCopyTreeNode(counter, node, checked);
        if (inner)
            WriteCopyTree(counter, node->m_firstChild, checked, indent);
        line(indent, "</div>");
        line(indent, "</div>");
        return;
    }
}

void CCopyPages::WriteCopyTreeNode(unsigned &counter, CDeviceInfo *node, bool checked)
{
    // The counter moves on only when its target is met. If the walk and the collection differed in
    // order, later targets would become plain text rows without a box.
    if (counter < m_targets.size() && m_targets[counter] == node) {
        // The box "v<i>" belongs to target i: the walk meets the targets in
        // the order they were collected.
        std::string box = "v";
        box += std::to_string(counter);
        m_html.WriteCheckRow(box, addressLabel(*node), checked,
                             node->GetVersionText().toStdString());
        ++counter;
    } else if (node->IsTopLevel()) {
        m_html.WriteRaw("<h3 style='margin:0px 0px 4px 0px'>" +
                        CHtmlWriter::Escape(node->GetTreeLabel().toStdString()) + "</h3>");
    } else {
        m_html.WriteTextRow(addressLabel(*node), node->GetTreeLabel().toStdString());
    }
}

void CCopyPages::ShowCopyPage(int direction)
{
    CDeviceList *list = m_app.deviceList();
    if (!list)
        return;
    bool written = false;
    {
        // The model lock covers the whole writing of the page and ends with this block, before the
        // view is told to show it.
        ModelLockGuard lock(m_model.lock());
        if (!m_html.OpenPage(m_pageName))
            return;
        CProgramPages pages(m_html, m_sources);
        pages.WritePageHeader();
        CDeviceInfo *source = list->GetSelected();
        CDeviceInfo *root = list->Lock();
        char label[64];
        std::snprintf(label, sizeof label, "Possible targets for CFG:%08X",
                      unsigned(source ? source->m_cfgId : 0));
        m_html.AddTab(kOnlyTab, label, true);
        m_html.WriteTabs();
        m_html.BeginTabPanel();
        const int result = CollectCopyTargets(root, source, direction);
        list->Unlock();
        std::vector<CHtmlWriter::Button> buttons;
        // The sign picks the toggle button: unchecked boxes offer "Select ALL", checked ones
        // "Unselect ALL".
        if (result != 0) {
            buttons.push_back({kCopyButton, "Copy CFG into selected devices"});
            if (result < 0)
                buttons.push_back({kSelectAllButton, "Select ALL"});
            else
                buttons.push_back({kUnselectAllButton, "Unselect ALL"});
        } else {
            m_html.WriteRaw(NoTargetText);
        }
        buttons.push_back({kBackButton, "Cancel"});
        m_html.EndTabPanel(buttons);
        written = m_html.ClosePage();
    }
    if (written)
        m_view.ShowPageA();
}

void CCopyPages::MarkCopyTargets()
{
    // Assigning the whole state also drops Written, so a new choice starts without earlier
    // results.
    ModelLockGuard lock(m_model.lock());
    // The box of target i posts "v<i>", which the model keeps as element
    // i - 1's text.
    for (std::size_t i = 1; i < m_states.size(); ++i)
        m_states[i] = m_model.ElementText(unsigned(i - 1)).empty() ? 0 : Chosen;
}

void CCopyPages::Retry()
{
    // With no current target, the zero passed on is not taken as a result. Rows already written
    // keep their "ok" and are passed over.
    if (!m_states.empty())
        m_states[0] = 0;
    ShowCopyProgress(0);
}

// The sign of the status selects the id of the cells: positive "ok", negative "err", zero none.
// Cells are escaped here, so callers pass plain text.
void CCopyPages::WriteResultRow(int status, const std::vector<std::string> &cells)
{
    const char *id = status > 0 ? " id=\"ok\"" : status < 0 ? " id=\"err\"" : "";
    m_html.WriteRaw("<tr>\r\n");
    for (const std::string &cell : cells)
        m_html.WriteRaw(std::string("<td") + id + ">" + CHtmlWriter::Escape(cell) + "</td>\r\n");
    m_html.WriteRaw("</tr>\r\n");
}

// A given state text makes a neutral row; with nullptr the outcome is read from the Written bit.
bool CCopyPages::WriteCopyRow(unsigned index, const char *stateText)
{
    const CDeviceInfo *target = m_targets[index];
    int status = 0;
    std::string state;
    if (stateText) {
        state = stateText;
    } else if (m_states[index] & Written) {
        status = 1;
        state = "ok";
    } else {
        status = -1;
        state = "ERROR";
    }
    WriteResultRow(status, {CDeviceInfo::GetPathText(target).toStdString(),
                            target->GetTreeLabel().toStdString(), state});
    return status < 0;
}

// With targets 1 and 3 chosen, the first call shows 1 as "working" and 3 as "pending". After
// success, 1 turns "ok" and 3 "working"; if 3 then fails, it shows "ERROR" and nothing more is
// queued until Retry.
void CCopyPages::ShowCopyProgress(int result)
{
    std::size_t next = 0;
    bool written = false;
    {
        ModelLockGuard lock(m_model.lock());
        const std::size_t current = m_states.empty() ? 0 : m_states[0];
        // A failure needs no change, since a target is only started while its Written bit is
        // clear.
        if (current != 0 && current < m_states.size() && result)
            m_states[current] |= Written;
        if (!m_html.OpenPage(m_pageName))
            return;
        CProgramPages(m_html, m_sources).WritePageHeader();
        m_html.AddTab(kOnlyTab, "Copy progress", true);
        m_html.WriteTabs();
        m_html.BeginTabPanel();
        m_html.WriteRaw("<table width=100%>\r\n");
        bool error = false;
        CDeviceList *list = m_app.deviceList();
        if (list)
            list->Lock();
        for (std::size_t i = 1; i < m_states.size(); ++i) {
            if (!(m_states[i] & Chosen))
                continue;
            // Targets up to the current one have had their turn. Later ones can already be written
            // during a retry and must not be written again.
            if (i <= current || (m_states[i] & Written)) {
                // The call stands left of the "or" on purpose: the other way round, rows after the
                // first error would not be written at all.
                error = WriteCopyRow(unsigned(i), nullptr) || error;
            } else if (next == 0) {
                next = i;
                WriteCopyRow(unsigned(i), "working");
            } else {
                WriteCopyRow(unsigned(i), "pending");
            }
        }
        if (list)
            list->Unlock();
        m_html.WriteRaw("</table>\r\n");
        std::vector<CHtmlWriter::Button> buttons;
        if (error) {
            buttons.push_back({kBackButton, "Cancel"});
            buttons.push_back({kRetryButton, "Retry"});
        } else if (next == 0) {
            // Also reached when no box was chosen: the table is then empty and only "OK" is
            // offered.
            buttons.push_back({kBackButton, "OK"});
        }
        m_html.EndTabPanel(buttons);
        written = m_html.ClosePage();
    }
    if (written)
        m_view.ShowPageA();
    if (next != 0) {
        // The job's end (0x9014) continues the chain.
        m_states[0] = quint32(next);
        m_app.QueueActivity(Activity(JobCopy, JobData{0, nullptr, m_targets[0]}, m_targets[next]));
    }
}
