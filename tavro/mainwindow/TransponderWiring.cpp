#include "TransponderWiring.h"

#include "TagOpSettings.h"
#include "TavroApp.h"
#include "frmRead.h"

namespace TransponderWiring {

TransponderServices services(TavroApp &app)
{
    TransponderServices s;
    s.commands = &app.readerCommands;
    s.sender = &app.commandSender;
    s.wait = &app.sendWait;
    s.dc = &app.connection.dc();
    s.cancel = &app.cancel;
    s.ini = &app.iniFile;
    s.windows = &app.replyWiring;
    s.errors = &app.readerErrorBoxes;
    // The main settings hold the records loaded with the INI settings.
    s.readSettings = [&app] {
        const TagOpSettings &m = app.settings.readSettings;
        transponder::TagOpSettings t;
        t.TagType = static_cast<qint16>(m.tagType);
        t.BlockNumber = static_cast<qint16>(m.blockNumber);
        t.BlockCount = static_cast<qint16>(m.blockCount);
        t.BlockSize = static_cast<qint16>(m.blockSize);
        t.AutoFillDataBlocks = static_cast<qint16>(m.autoFillDataBlocks);
        t.serialIndex = m.serialNumberIndex;
        return t;
    };
    s.storeReadSettings = [&app](const transponder::TagOpSettings &t) {
        TagOpSettings &m = app.settings.readSettings;
        m.tagType = t.TagType;
        m.blockNumber = t.BlockNumber;
        m.blockCount = t.BlockCount;
        m.blockSize = t.BlockSize;
        m.autoFillDataBlocks = t.AutoFillDataBlocks;
        m.serialNumberIndex = t.serialIndex;
    };
    s.serialNumbers = [&app] { return app.serialNumberLists.lbSerialNumbers; };
    s.dataToList = [&app](const QString &line) { app.views.serialOutput.dataToList(line); };
    s.showAscii = [&app] { return app.settings.showAscii; };
    s.portOpen = [&app] { return app.connectionServices.connectionOpen(); };
    return s;
}

void showReadWindow(TavroApp &app, QWidget *mainWindow)
{
    auto *dialog = new frmRead(services(app), mainWindow);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

} // namespace TransponderWiring
