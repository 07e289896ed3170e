#include "CConfigApp.h"
#include "CMainFrame.h"
#include "FileVersion.h"
#include "RegistryStore.h"

#include <QApplication>
#include <QMessageBox>

TAVRO_EMBED_FILE_VERSION(STELVANE_VERSION_TEXT);

int main(int argc, char *argv[])
{
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("stelvane"));
    RegistryStore registry(QStringLiteral("stelvane"));
    CConfigApp app(registry);

    // Without a display (offscreen runs, scripts) a box would wait for no
    // one; the help text goes to stdout there only.
    const QString platform = QGuiApplication::platformName();
    const bool headless =
        platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
    app.setDefaultMessageBox([headless](const QString &text) {
        if (!headless)
            QMessageBox::information(nullptr, QStringLiteral("Stelvane"), text);
    });

    if (!app.InitInstance(QApplication::arguments().mid(1)))
        return app.ExitInstance();
    int result = 0;
    {
        CMainFrame frame(app);
        frame.show();
        app.CompleteStart();
        result = qapp.exec();
    }
    const int code = app.ExitInstance();
    return result != 0 ? result : code;
}
