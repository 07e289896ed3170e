/*
 * Runs the layout pass for both the debounce callback and direct calls, reading the loading flag
 * through a reference so that each pass sees its current value.
 */
#include "MainWindowLayout.h"

MainWindowLayout::MainWindowLayout(LayoutView &view, DebounceTimer &timer, const bool &loadComplete)
    : m_view(view)
    , m_loadComplete(loadComplete)
    , m_debounce(timer, [this] { layoutMainWindow(); })
{}

void MainWindowLayout::layoutMainWindow()
{
    ++m_layouts;
    if (m_loadComplete) {
        m_view.arrangeWindows();
        m_view.savePlacement();
        m_view.moveSoundIcon();
        m_view.repaintStatusBar();
    }
    m_view.layoutUserButtons();
    m_view.layoutToolbarLogo(false);
}
