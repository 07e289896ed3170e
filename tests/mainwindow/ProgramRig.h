#pragma once

// Tavro as main() builds it (application objects, main window, connection
// handling, start sequence), in this process, against a simulator of one
// reader over TCP or a pseudo-terminal.

#include "MDIForm1.h"
#include "MainConnectionStart.h"
#include "ScopedEnv.h"
#include "Simulator.h"
#include "StartHooks.h"
#include "StartHooksChain.h"
#include "StartSequence.h"
#include "TavroApp.h"
#include "TestSupport.h"
#include "UserCommandWiring.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>

#include <functional>
#include <memory>

class ProgramRig
{
public:
    ProgramRig(const kelvosim::DeviceConfig &reader, kelvosim::LinkKind kind,
               const QString &iniText = QString(),
               const QString &scratch = QStringLiteral("program"))
    {
        kelvosim::SimConfig config;
        config.devices.push_back(reader);
        kelvosim::LinkConfig link;
        link.name = QStringLiteral("link");
        link.kind = kind;
        link.port = 0;
        config.links.push_back(link);
        sim = std::make_unique<kelvosim::Simulator>(config);
        QString error;
        started = sim->start(&error);
        EXPECT_TRUE(started) << error.toStdString();

        QString line = QStringLiteral("-nologo ");
        if (kind == kelvosim::LinkKind::Pty) {
            // The port map sends COM9 to the simulator's pseudo-terminal.
            comPorts = std::make_unique<ScopedEnv>("TAVRO_COMPORTS",
                                                   "COM9=" + sim->link(0)->endpoint().toUtf8());
            line += QStringLiteral("-c9");
        } else {
            line += QStringLiteral("-c3f@127.0.0.1:%1").arg(sim->link(0)->port());
        }
        app = std::make_unique<TavroApp>(CommandLine(line), QStringLiteral("1.0.0.0"),
                                         [this](const QString &text, const QString &, int) {
                                             boxes << text;
                                             return boxAnswer;
                                         });
        app->debugOutput = modDebugOutput(QStringLiteral("Tavro"), [](const QByteArray &) {});
        const QString ini = QDir(testsupport::freshDir(scratch)).filePath("tavro.ini");
        if (!iniText.isEmpty()) {
            QFile file(ini);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(iniText.toLatin1());
        }
        app->iniFile.setFilename(ini);
        connection = std::make_unique<MainConnectionStart>(*app);
        window = std::make_unique<MDIForm1>(*app);
        // The user commands answer their hooks as in the program.
        chain = std::make_unique<StartHooksChain>(
            std::initializer_list<StartHooks *>{&hooks, &window->userCommands()});
        sequence = std::make_unique<StartSequence>(*app, *window, *connection, *chain);
        window->setStartSequence(sequence.get());
        app->connectionServices.setCaptionHandler(
            [this](const QString &caption) { sequence->setCaption(caption); });
    }

    ~ProgramRig()
    {
        if (window)
            window->close();
        sequence.reset();
        chain.reset();
        window.reset();
        connection.reset();
        app.reset();
    }

    void start()
    {
        sequence->readStartSwitches();
        sequence->load();
    }

    bool waitFor(const std::function<bool()> &condition)
    {
        return waitUntil(condition, WaitMs) == WaitResult::Satisfied;
    }

    static constexpr int WaitMs = 10000;

    QString versionLine() const { return window->lblVersion()->text(); }

    std::unique_ptr<kelvosim::Simulator> sim;
    bool started = false;
    std::unique_ptr<ScopedEnv> comPorts;
    QStringList boxes;
    // What every box the program shows is answered with.
    int boxAnswer = MsgBox::Ok;
    std::unique_ptr<TavroApp> app;
    StartHooks hooks;
    std::unique_ptr<StartHooksChain> chain;
    std::unique_ptr<MainConnectionStart> connection;
    std::unique_ptr<MDIForm1> window;
    std::unique_ptr<StartSequence> sequence;
};
