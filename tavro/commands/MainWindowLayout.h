#pragma once

#include "ResizeDebounce.h"

// What laying the main window out does to the window. The window
// implements it; tests fake it.
class LayoutView
{
public:
    virtual ~LayoutView() = default;
    virtual void arrangeWindows() = 0;
    virtual void savePlacement() = 0;
    virtual void moveSoundIcon() {}
    virtual void repaintStatusBar() {}
    virtual void layoutUserButtons() {}
    virtual void layoutToolbarLogo(bool recomputeHeight) = 0;
};

// The main window's resize handling: a burst of resizes lays the window out
// once (ResizeDebounce); the child windows are arranged and the placement
// saved only once loading has completed, so a resize during start-up never
// overwrites the stored placement with a half-built window's.
class MainWindowLayout
{
public:
    MainWindowLayout(LayoutView &view, DebounceTimer &timer, const bool &loadComplete);

    void resized() { m_debounce.resized(); }
    void setInterval(int intervalMs) { m_debounce.setInterval(intervalMs); }
    ResizeDebounce &debounce() { return m_debounce; }
    void layoutMainWindow();
    int layouts() const { return m_layouts; }

private:
    LayoutView &m_view;
    const bool &m_loadComplete;
    ResizeDebounce m_debounce;
    int m_layouts = 0;
};
