/*
 * Wires the diagnostics windows to the application in both directions. fillServices hands over
 * pointers to the application's objects and lambdas that use its state when called, while
 * registerCommands adds the menu commands and window registry entries that drive the windows, and
 * connects their signals back to the menu. The lambdas hold references or pointers and own
 * nothing, so the application, the commands and the windows must outlive their use.
 */
#include "DiagnosticsJoins.h"

#include "MainCommands.h"
#include "MainMenuBar.h"
#include "TavroApp.h"
#include "Windows.h"

#include <QAction>

namespace diagnosticsjoins {

void fillServices(TavroApp &app, DiagnosticsWindows::Services &s)
{
    s.sender = &app.commandSender;
    s.commands = &app.readerCommands;
    s.sendWait = &app.sendWait;
    s.state = &app.readerState;
    s.cancel = &app.cancel;
    s.clock = app.clock;
    s.presenter = app.presenter;
    // Asked at each call, so a connection opened or closed after the services were filled is seen.
    s.connectionOpen = [&app] { return app.connection.state.connectionOpen; };
    s.showPowerSweepError = [&app] { app.readerErrorBoxes.showPowerSweepError(); };
    s.showFirmwareRequired = [&app](const QString &version) {
        app.readerErrorBoxes.showFirmwareRequired(version);
    };
    s.appendToLogFile = [&app](const QString &entry) {
        app.autoLog.appendToLogFile(app.autoLog.autoLogFile, entry);
        return app.autoLog.autoLogFile;
    };
    s.logSuccessWanted = [&app] { return app.settings.showLogSuccess; };
    // logSuccessWanted looks at the setting and not at the ini file, so both change here; the ini
    // entry alone would leave this run unchanged.
    s.logSuccessOff = [&app] {
        app.iniFile.WriteNumber(QStringLiteral("Options"), QStringLiteral("ShowLogSuccess"), 0);
        app.settings.showLogSuccess = false;
    };
    s.lastSerialNumber = [&app] { return app.views.serialOutput.lastSerialNumber; };
    s.serialNumbers = [&app] { return app.serialNumberLists.lbSerialNumbers; };
}

QStringList registerCommands(TavroApp &app, MainCommands &commands, DiagnosticsWindows &diagnostics,
                             QObject *context)
{
    MainCommands *c = &commands;
    DiagnosticsWindows *d = &diagnostics;
    TavroApp *a = &app;
    c->commands.add(QStringLiteral("mnuShowFFT"), [a, c, d] {
        // The monitor goes, also when the window is open already.
        if (a->settings.showMonitor)
            c->toggleMonitorWindow();
        else
            a->iniFile.WriteNumber(QStringLiteral("Options"), QStringLiteral("ShowMonitor"), 0);
        d->startFft();
    });
    c->commands.add(QStringLiteral("mnuViewHfDiagnostics"), [d] { d->toggleHfDiagnostics(); });
    c->commands.add(QStringLiteral("mnuPowerSweapReadTest"), [d] { d->openPowerSweepTest(); });
    c->commands.add(QStringLiteral("mnuShowDowserWindow"), [d] { d->showDowser(); });

    // Tying the lambdas to context ends the connections when it is destroyed.
    QObject::connect(d, &DiagnosticsWindows::fftWindowChanged, context,
                     [c](bool open, bool hideMonitor) {
                         if (QAction *item = c->menus().action(QStringLiteral("mnuShowFFT")))
                             item->setChecked(open);
                         // Greyed only while the spectrum window is open and hideMonitor is set:
                         // open with hideMonitor false leaves the entry enabled, and closing
                         // enables it whatever hideMonitor says.
                         if (QAction *monitor = c->menus().action(QStringLiteral("mnuMonitor")))
                             monitor->setEnabled(!(open && hideMonitor));
                     });
    QObject::connect(d, &DiagnosticsWindows::hfDiagnosisChanged, context, [c](bool open) {
        if (QAction *item = c->menus().action(QStringLiteral("mnuViewHfDiagnostics")))
            item->setChecked(open);
    });

    const QString fft = QStringLiteral("frmFFT");
    // Opening by name skips the monitor handling of the menu command.
    app.windowRegistry.add(
        fft, {[d] { d->startFft(); }, [d] { return d->fftWindowOpen(); }, [d] { d->unloadFft(); }});
    // The HF diagnosis window: its menu entry closes an open one.
    const QString hf = QStringLiteral("frmHfDiagnostics");
    app.windowRegistry.add(hf, {[d] {
                                    // Toggling would close an open window, so that one is brought
                                    // to the front instead.
                                    if (QWidget *open = d->hfDiagnosisWindow()) {
                                        Windows::bringToFront(open);
                                    } else {
                                        d->toggleHfDiagnostics();
                                    }
                                },
                                [d] { return d->hfDiagnosisOpen(); },
                                [d] {
                                    // Without the check, unloading a closed window would open it.
                                    if (d->hfDiagnosisOpen())
                                        d->toggleHfDiagnostics();
                                }});
    return {fft, hf};
}

} // namespace diagnosticsjoins
