/*
 * Wraps the common open and save dialogs in one function object, which picks the dialog from the
 * question and answers with a file name.
 */
#include "ParameterFileDialog.h"

#include "GCommonDialog.h"

CParameterFile::FileDialog parameterFileDialog(std::shared_ptr<CommonDialogBackend> backend)
{
    // The backend is captured by value, so the shared pointer keeps it alive as long as the
    // returned function exists.
    return [backend](const CParameterFile::FileQuestion &q) {
        GCommonDialog dialog(backend);
        QString fileName;
        QString fileTitle;
        QString filter = q.filter;
        qint32 filterIndex = q.filterIndex;
        qint32 flags = 0;
        bool confirmed = false;
        if (q.save) {
            confirmed = dialog.VBGetSaveFileName(fileName, fileTitle, q.overwritePrompt, filter,
                                                 filterIndex, QString(), q.title,
                                                 q.defaultExtension, q.owner, flags);
        } else {
            bool readOnly = false;
            confirmed = dialog.VBGetOpenFileName(fileName, fileTitle, q.fileMustExist, false,
                                                 readOnly, true, filter, filterIndex, QString(),
                                                 q.title, q.defaultExtension, q.owner, flags);
        }
        // Cancelling gives an empty name, whatever the dialog left in fileName.
        return confirmed ? fileName : QString();
    };
}
