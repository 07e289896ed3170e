/*
 * Connects the data model and the monitor to the broadcaster and hands the status line its sounds
 * and monitor.
 */
#include "TavroViews.h"

#include "CSender.h"

TavroViews::TavroViews(CIniFile &ini, CSender &broadcaster, const QString &programDir)
    : sounds(ini, programDir)
{
    data.attachBroadcaster(broadcaster);
    QObject::connect(&broadcaster, &CSender::broadcast, &monitor, [this](qint16 code) {
        if (code == CSender::ClearWindows)
            monitor.clearWindow();
    });
    // View and box callbacks stay unset here.
    StatusLine::Services status;
    status.sounds = &sounds;
    status.monitor = &monitor;
    statusLine.setServices(status);
}
