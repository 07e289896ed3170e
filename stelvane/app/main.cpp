#include "CConfigApp.h"
#include "CHmView.h"
#include "CMainFrame.h"
#include "FileVersion.h"
#include "RegistryStore.h"
#include "StelvaneProgram.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>
#include <QWebEnginePage>
#include <QWebEngineView>

TAVRO_EMBED_FILE_VERSION(STELVANE_VERSION_TEXT);

// QtWebEngine frees one of its own objects through a base without a virtual
// destructor; a sanitizer build would stop there instead of showing pages.
extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}

namespace {

#ifdef STELVANE_TEST_HOOKS
// For tests of the whole program, in the test build of it only: with
// STELVANE_SHOWN_PAGE set, every page the view finishes loading is written to
// that file as the browser holds it.
void recordShownPages(CHmView *view)
{
    const QString path = qEnvironmentVariable("STELVANE_SHOWN_PAGE");
    if (path.isEmpty() || !view)
        return;
    QObject::connect(view->browser(), &QWebEngineView::loadFinished, view, [view, path](bool ok) {
        if (!ok)
            return;
        const QString url = view->browser()->url().fileName();
        view->browser()->page()->toHtml([path, url](const QString &html) {
            QSaveFile file(path);
            if (file.open(QIODevice::WriteOnly)) {
                file.write((url + QLatin1Char('\n') + html).toUtf8());
                file.commit();
            }
        });
    });
}
#endif

} // namespace

int main(int argc, char *argv[])
{
    // The HTML view's browser needs contexts shared before the application
    // exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("stelvane"));
    RegistryStore registry(QStringLiteral("stelvane"));

    // Without a display (offscreen runs, scripts) a box would wait for no
    // one; the help text goes to stdout there only.
    const QString platform = QGuiApplication::platformName();
    const bool headless =
        platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
    StelvaneProgram::Setup setup;
    setup.registry = &registry;
    setup.plainBox = [headless](const QString &text) {
        if (!headless)
            QMessageBox::information(nullptr, QStringLiteral("Stelvane"), text);
    };
    setup.errorBox = [headless](const QString &text, const QString &title) {
        if (!headless)
            QMessageBox::critical(nullptr, title, text);
    };
    StelvaneProgram program(std::move(setup));
    if (!program.Init(QApplication::arguments().mid(1)) || !program.Start())
        return program.Exit();
#ifdef STELVANE_TEST_HOOKS
    recordShownPages(program.frame()->htmlView());
#endif
    if (!program.Show())
        return program.Exit();
    const int result = qapp.exec();
    const int code = program.Exit();
    return result != 0 ? result : code;
}
