/*
 * Builds the MDI child windows on demand and deletes them when they are switched off, while the
 * data they show lives in TavroViews. A show method creates the form, passes its signals on and
 * lets addChild wrap it in a subwindow; removeChild takes both down. The QPointer members turn
 * null when a form is deleted, and that null is how the show methods know whether to create one.
 */
#include "ViewWindows.h"

#include "TavroViews.h"
#include "WindowKeys.h"
#include "Windows.h"
#include "frmBigCounter.h"
#include "frmData.h"
#include "frmMonitor.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <utility>

ViewWindows::ViewWindows(TavroViews &views, QMdiArea *area, CIniFile *ini,
                         std::function<bool()> busMode, QObject *parent)
    : QObject(parent)
    , m_views(views)
    , m_area(area)
    , m_ini(ini)
    , m_busMode(std::move(busMode))
{}

ViewWindows::~ViewWindows()
{
    // The buffer outlives the window: stop journalling for it. Their
    // placements were stored by the shutdown (savePlacements), before the
    // main window's teardown that ends here.
    removeChild(m_monitor, nullptr);
    removeChild(m_data, nullptr);
    removeChild(m_bigCounter, nullptr);
}

void ViewWindows::savePlacements()
{
    if (!m_placement)
        return;
    const std::pair<QWidget *, const char *> windows[] = {
        {m_monitor, windowkeys::frmMonitor},
        {m_data, windowkeys::frmData},
        {m_bigCounter, windowkeys::frmBigCounter},
    };
    // A window that is not loaded is null here and keeps the placement stored earlier.
    for (const auto &[form, key] : windows)
        if (form)
            m_placement->saveWindowPosition(form, QString::fromLatin1(key));
}

QMdiSubWindow *ViewWindows::addChild(QWidget *form)
{
    // Child windows without a control box: they are shown and hidden by the
    // program's settings, not closed by the operator.
    QMdiSubWindow *sub =
        m_area->addSubWindow(form, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // A close then only hides the subwindow. With the attribute set it would delete the form and
    // what it holds.
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    sub->show();
    return sub;
}

void ViewWindows::removeChild(QWidget *form, const char *placementKey)
{
    if (!form)
        return;
    // Saved while the form still sits in its subwindow; afterwards there is no position to read.
    if (m_placement && placementKey)
        m_placement->saveWindowPosition(form, QString::fromLatin1(placementKey));
    // removeSubWindow releases the subwindow from the area, so it must be deleted by hand. That
    // deletes the form as its child and clears the QPointer.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(form->parentWidget())) {
        m_area->removeSubWindow(sub);
        delete sub;
    } else {
        delete form;
    }
}

void ViewWindows::showMonitor(bool show)
{
    // Asking for the state the window already has does nothing, so the caller may repeat the call.
    if (show && !m_monitor) {
        frmMonitor::Services services;
        services.busMode = m_busMode;
        services.ini = m_ini;
        m_monitor = new frmMonitor(m_views.monitor, services);
        connect(m_monitor, &frmMonitor::hideRequested, this, &ViewWindows::monitorHideRequested);
        addChild(m_monitor);
    } else if (!show && m_monitor) {
        removeChild(m_monitor, windowkeys::frmMonitor);
        // The text goes with the window: shown again, it starts empty.
        m_views.monitor.clearWindow();
    }
}

void ViewWindows::showDataWindow()
{
    if (!m_data) {
        m_data = new frmData(m_views.data, m_ini);
        connect(m_data, &frmData::popUpRequested, this, &ViewWindows::dataPopUpRequested);
        addChild(m_data);
    }
    // Runs for a window that was already open too, so a minimized one is restored.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(m_data->parentWidget()))
        sub->showNormal();
}

void ViewWindows::showBigCounter(bool show)
{
    if (show && !m_bigCounter) {
        m_bigCounter = new frmBigCounter(m_views.data, m_views.bigCounter, m_ini);
        connect(m_bigCounter, &frmBigCounter::popUpRequested, this,
                &ViewWindows::bigCounterPopUpRequested);
        addChild(m_bigCounter);
    } else if (!show && m_bigCounter) {
        // The counter itself belongs to m_views, so the number survives the window.
        removeChild(m_bigCounter, windowkeys::frmBigCounter);
    }
}
