#include "TavroProgram.h"

#include "LoggingStartHooks.h"
#include "MDIForm1.h"
#include "MainCommands.h"
#include "MainConnectionStart.h"
#include "MainWindowHooks.h"
#include "StartSequence.h"
#include "StartSteps.h"
#include "TavroApp.h"
#include "UserCommandWiring.h"
#include "ViewStartHooks.h"
#include "WindowFrame.h"
#include "WindowGroup.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QWidget>

TavroProgram::TavroProgram(Options options)
    : m_windowGroup(std::make_unique<WindowGroup>())
    , m_app(std::make_unique<TavroApp>(options.commandLine, options.fileVersionText,
                                       std::move(options.presenter), options.clock))
{
    windowframe::useQtsOwnDialogs();
    TavroApp &app = *m_app;
    if (options.debugSink)
        app.debugOutput = modDebugOutput(QStringLiteral("Tavro"), std::move(options.debugSink));
    if (!options.iniFile.isEmpty())
        app.iniFile.setFilename(options.iniFile);
    if (options.beforeWindow)
        options.beforeWindow(app);

    m_connection = std::make_unique<MainConnectionStart>(app);
    m_window = std::make_unique<MDIForm1>(app);
    // The start hooks register their commands; availability is worked out
    // once they all have.
    m_window->commands().holdAvailability();
    m_viewHooks = std::make_unique<ViewStartHooks>(app, *m_window);
    m_commandHooks = std::make_unique<MainWindowHooks>(app, m_window->commands());
    m_logging = std::make_unique<LoggingStartHooks>(app, *m_window);
    LogServices &log = m_logging->logServices();
    log.dataCaption = [&app] { app.views.data.setCaption(); };
    log.dataLines = [&app] {
        QStringList lines;
        for (int row = 0; row < app.views.data.count(); ++row)
            lines << app.views.data.lineText(row);
        return lines;
    };
    // Each step runs its subsystems' actions in this order.
    m_steps = std::make_unique<StartSteps>();
    m_viewHooks->addStartSteps(*m_steps);
    m_commandHooks->addStartSteps(*m_steps);
    m_logging->addStartSteps(*m_steps);
    m_window->userCommands().addStartSteps(*m_steps);
    // After a start nothing is chosen in the tag dialogs' serial lists.
    m_steps->add(StartStep::ClearDialogSerialSelection, [&app] {
        app.settings.tagOps.readSettings.serialIndex = -1;
        app.settings.tagOps.writeSettings.serialIndex = -1;
    });
    // Windows hidden at start are built once the start's first command has
    // left (anything that shows them earlier builds them then).
    m_steps->add(StartStep::BuildHiddenWindows, [window = m_window.get()] {
        window->buildReaderSettingsWindow();
        window->userCommands().routerPanel();
    });
    m_window->commands().releaseAvailability();
    m_sequence = std::make_unique<StartSequence>(app, *m_window, *m_connection, *m_steps);
    m_window->setStartSequence(m_sequence.get());
    // The bus bridge's caption goes through the start sequence, which falls
    // back to the program name and version.
    app.connectionServices.setCaptionHandler(
        [this](const QString &caption) { m_sequence->setCaption(caption); });
}

TavroProgram::~TavroProgram()
{
    if (m_window)
        m_window->close();
    m_app->connectionServices.setCaptionHandler({});
    m_window->setStartSequence(nullptr);
    m_sequence.reset();
    m_steps.reset();
    m_logging.reset();
    m_commandHooks.reset();
    m_viewHooks.reset();
    m_window.reset();
    m_connection.reset();
    m_app.reset();
}

void TavroProgram::start()
{
    m_sequence->readStartSwitches();
    m_sequence->load();
    // The start's connection has sent its first command by now (or shown a
    // window, which ended the hold already): the main window paints.
    m_window->releaseFirstPaint();
}

bool TavroProgram::closing() const
{
    return m_app->readerState.appClosing;
}

void TavroProgram::stop()
{
    // Every wait ends, and the load sequence stops after the box it shows.
    m_app->cancel.cancelRequested = true;
    m_app->readerState.appClosing = true;
    // Modal boxes first: each nested loop returns once its box is done.
    QList<QPointer<QWidget>> modal;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isModal())
            modal << w;
    for (const QPointer<QWidget> &w : modal) {
        if (!w)
            continue;
        if (auto *dialog = qobject_cast<QDialog *>(w.data()))
            dialog->done(QDialog::Rejected);
        else
            w->close();
    }
    // The main window's close runs the shutdown once; it unloads the tool
    // and capture windows.
    m_window->close();
    QList<QPointer<QWidget>> open;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            open << w;
    for (const QPointer<QWidget> &w : open)
        if (w) {
            w->close();
            if (w)
                w->hide();
        }
}
