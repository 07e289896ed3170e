#pragma once

#include "PortProbe.h"

#include <QList>
#include <QString>

#include <functional>

class CIniFile;

// The port scanner (`frmPortCheck`) without its window: it opens every COM
// number up to the highest one, lists the ports that are there (also those
// another program holds) and stores the ones the operator keeps in
// [AddComPorts], where the Port menu's number listing picks them up at the
// next start.
class PortCheckScan
{
public:
    // Errors that still mean the port exists: it is held by another
    // program, or the system has it but could not open it now.
    static constexpr int kPortAlreadyOpen = 8005;
    static constexpr int kPortNotOpen = 8012;

    struct Row
    {
        QString text;   // "COM3"
        QString status; // "testing...", "ok", "error 8012" or the error's text
        QString tag;    // the COM number of a present port, else empty
        bool checked = false;
    };

    QList<Row> rows;

    // Probes COM1 to COM`maxComPort`; `inComMenu(n)` tells whether the Port
    // menu has an element for n (such rows start checked); `redraw` runs
    // after each status change so the window can show progress.
    void scanPorts(int maxComPort, PortProbe &probe, const std::function<bool(int)> &inComMenu,
                   const std::function<void()> &redraw = {});

    // "Save" is offered when at least one row is checked.
    bool saveEnabled() const;
    // The two lines of the step-2 hint.
    QString step2Hint() const;
    // Replaces "AddPort1" … "AddPort<maxComPort>" by the checked rows, each
    // under its position in the list. An empty list changes nothing.
    void savePorts(CIniFile &ini, int maxComPort) const;
};
