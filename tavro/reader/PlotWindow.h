#pragma once

#include <QByteArray>

// The plot window as the bus replies reach it. The diagnostics windows
// implement it; tests use fakes.
class PlotWindow
{
public:
    virtual ~PlotWindow() = default;

    // Shows the window and draws the reply's data.
    virtual void showPlot(const QByteArray &data) = 0;
};
