#pragma once

#include "UiStateModel.h"

#include <QHash>
#include <QPoint>
#include <QRect>
#include <QString>

class CIniFile;

// The main window's popups, headless: which items of the shared context
// popup show for which window, and what a right click on the toolbar opens.
namespace PopupModel {

// `popUpContext`: the window that asked for the shared context popup.
enum Context : qint16 {
    ContextDataWindow = 1,
    ContextMonitor = 2,
    ContextReaderStatus = 3,
    ContextBigCounter = 4,
};

// What the context popup's items read when it opens.
struct ContextInputs
{
    qint16 popUpContext = 0;
    bool autoLogOn = false;
    int dataWindowLines = 0;
    bool showTotalReads = false; // the big counter's option
};

// The items of mnuPopUp in their order.
const QStringList &contextItems();

// `showPopUp`'s steps 1 to 6: the state of every item of mnuPopUp.
QHash<QString, ItemState> showPopUp(const ContextInputs &in);

// What a right click on the toolbar (or the logo over it) opens.
enum class ToolbarClick { DestinationPopup, ExtrasPopup, ViewPopup };

// `configurationButton` is the "configuration" button's rectangle in the
// toolbar's coordinates (empty when it is hidden); bounds count as inside.
ToolbarClick toolbarRightClick(bool busMode, int destinationItems, const QRect &configurationButton,
                               const QPoint &point, bool ctrlDown);

// The destination label opens the destination popup in bus mode with more
// than one destination.
bool destinationLabelOpensPopup(bool busMode, int destinationItems);

// A display option toggled from its menu item: inverted and written at once
// (-1/0) under its key.
void toggleOption(CIniFile &ini, bool &option, const QString &section, const QString &key);

} // namespace PopupModel
