#pragma once

#include "TransponderServices.h"

class TavroApp;
class QWidget;

// The transponder dialogs wired to the application's objects.
namespace TransponderWiring {

TransponderServices services(TavroApp &app);
// "&Read...": the HF read dialog beside the main window.
void showReadWindow(TavroApp &app, QWidget *mainWindow);

} // namespace TransponderWiring
