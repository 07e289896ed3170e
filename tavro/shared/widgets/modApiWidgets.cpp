/*
 * Shows a file's properties in a window without waiting for it to close.
 */
#include "modApiWidgets.h"

#include "FilePropertiesDialog.h"
#include "modApi.h"

namespace modApiWidgets {

QWidget *showFileProperties(const QString &path, QWidget *parent)
{
    auto *dialog = new FilePropertiesDialog(modApi::fileProperties(path), parent);
    // Closing frees the dialog, so the returned pointer is valid only until then.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    return dialog;
}

} // namespace modApiWidgets
