#pragma once

#include "StartHooks.h"

class MDIForm1;
class TavroApp;

// The start hooks of the views: the data window and the monitor at load,
// the big counter as [DataWindow] "BigCounter" asks.
class ViewStartHooks : public StartHooks
{
public:
    ViewStartHooks(TavroApp &app, MDIForm1 &window)
        : m_app(app)
        , m_window(window)
    {}

    void showDataWindow() override;
    void showBigCounter(bool show) override;
    // The concentrator settings window goes with the program.
    void unloadHobSettings() override;

private:
    TavroApp &m_app;
    MDIForm1 &m_window;
};
