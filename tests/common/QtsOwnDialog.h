#pragma once

#include <QCoreApplication>
#include <QDialog>

namespace testsupport {

// Whether a file, colour or font dialog that shows is Qt's own, a window of
// the program, on every desktop: Qt hands such a dialog to the desktop's
// native one unless the application or the dialog turns that off, and a
// native dialog's own widget is never shown on the screen. (The test
// platform has no native dialogs, so what is shown is Qt's own there
// either way; what counts is what was asked for.)
template <typename Dialog>
bool isQtsOwnDialog(const Dialog *dialog)
{
    const bool nativeOff = QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs) ||
                           dialog->testOption(Dialog::DontUseNativeDialog);
    return nativeOff && dialog->isVisible() && !dialog->testAttribute(Qt::WA_DontShowOnScreen);
}

} // namespace testsupport
