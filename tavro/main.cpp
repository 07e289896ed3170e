#include "FileVersion.h"
#include "MDIForm1.h"

#include <QApplication>

TAVRO_EMBED_FILE_VERSION(TAVRO_VERSION_TEXT);

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tavro"));
    MDIForm1 window(QStringLiteral(TAVRO_VERSION_TEXT));
    window.show();
    return app.exec();
}
