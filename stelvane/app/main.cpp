#include "CMainFrame.h"
#include "FileVersion.h"

#include <QApplication>

TAVRO_EMBED_FILE_VERSION(STELVANE_VERSION_TEXT);

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("stelvane"));
    CMainFrame frame(QStringLiteral(STELVANE_VERSION_TEXT));
    frame.show();
    return app.exec();
}
