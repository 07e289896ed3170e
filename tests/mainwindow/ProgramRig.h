#pragma once

// Tavro as main() builds it, through the one program builder, in this
// process, against a simulator of one reader over TCP or a pseudo-terminal.

#include "DeliveredWait.h"
#include "MDIForm1.h"
#include "ScopedEnv.h"
#include "SimLineBalance.h"
#include "Simulator.h"
#include "SteppingClock.h"
#include "TavroApp.h"
#include "TavroProgram.h"
#include "TestSupport.h"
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
    // `clock`: the time source of the program's waits (none: the steady
    // clock); `extraArguments`: more of the command line.
    ProgramRig(const kelvosim::DeviceConfig &reader, kelvosim::LinkKind kind,
               const QString &iniText = QString(),
               const QString &scratch = QStringLiteral("program"), const WaitClock *clock = nullptr,
               const QString &extraArguments = QString())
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
        const QString ini = QDir(testsupport::freshDir(scratch)).filePath("tavro.ini");
        if (!iniText.isEmpty()) {
            QFile file(ini);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(iniText.toLatin1());
        }
        if (!extraArguments.isEmpty())
            line += QLatin1Char(' ') + extraArguments;
        TavroProgram::Options options;
        options.commandLine = CommandLine(line);
        options.fileVersionText = QStringLiteral("1.0.0.0");
        options.presenter = [this](const QString &text, const QString &, int) {
            boxes << text;
            return boxAnswer;
        };
        options.clock = clock;
        options.iniFile = ini;
        options.debugSink = [this](const QByteArray &line) { traced += line; };
        program = std::make_unique<TavroProgram>(std::move(options));
        app = &program->app();
        window = &program->window();
    }

    ~ProgramRig()
    {
        if (m_settledClock)
            m_settledClock->settled = {};
        m_balance.reset();
        program.reset();
    }

    void start() { program->start(); }

    // From now on `clock` passes a wait's idle time only while nothing is on
    // its way between the program's bus control and the simulator (see
    // SimLineBalance), never after a quiet tick of real time alone: a reply
    // the system is slow to hand over under load is not taken for silence.
    void settleOnTheLine(SteppingClock &clock)
    {
        m_balance = std::make_unique<SimLineBalance>(app->connection.dc(), *sim, *sim->link(0));
        m_settledClock = &clock;
        clock.settled = [this] { return m_balance->settled(); };
        clock.settledBothWays = true;
    }

    // Events run until the condition holds; it is looked at only after
    // events were delivered, and the deadline only ends a failed wait.
    bool waitFor(const std::function<bool()> &condition)
    {
        return testsupport::DeliveredWait::until(condition, WaitMs);
    }

    static constexpr int WaitMs = 10000;

    QString versionLine() const { return window->lblVersion()->text(); }

    std::unique_ptr<kelvosim::Simulator> sim;
    bool started = false;
    std::unique_ptr<ScopedEnv> comPorts;
    QStringList boxes;
    // What the program traced.
    QByteArray traced;
    // What every box the program shows is answered with.
    int boxAnswer = MsgBox::Ok;
    std::unique_ptr<TavroProgram> program;
    TavroApp *app = nullptr;
    MDIForm1 *window = nullptr;

private:
    std::unique_ptr<SimLineBalance> m_balance;
    SteppingClock *m_settledClock = nullptr;
};
