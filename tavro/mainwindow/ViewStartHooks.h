#pragma once

class MDIForm1;
class StartSteps;
class TavroApp;

// The start hooks of the views: the data window and the monitor at load,
// the big counter as [DataWindow] "BigCounter" asks.
class ViewStartHooks
{
public:
    ViewStartHooks(TavroApp &app, MDIForm1 &window)
        : m_app(app)
        , m_window(window)
    {}

    // showDataWindow and showBigCounter.
    void addStartSteps(StartSteps &steps);

    void showDataWindow();
    void showBigCounter(bool show);
    // The concentrator settings window goes with the program.
    void unloadHobSettings();

private:
    TavroApp &m_app;
    MDIForm1 &m_window;
};
