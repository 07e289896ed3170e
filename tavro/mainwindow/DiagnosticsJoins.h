#pragma once

#include "DiagnosticsWindows.h"

#include <QStringList>

class MainCommands;
class QObject;
class TavroApp;

// What the diagnostics windows need of the program (the reader's bus, the
// boxes, the log file, the serial numbers) and the menu commands that open
// them (spectrum, HF diagnosis, power-sweep test, tag finder).
namespace diagnosticsjoins {

void fillServices(TavroApp &app, DiagnosticsWindows::Services &services);
// Registers the commands and the single windows; the names it added to the
// window registry.
QStringList registerCommands(TavroApp &app, MainCommands &commands, DiagnosticsWindows &diagnostics,
                             QObject *context);

} // namespace diagnosticsjoins
