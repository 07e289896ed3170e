// A configurable device on a pseudo-terminal, for looking at Stelvane by hand:
// prints the line's path and runs until it is ended (SIGINT, SIGTERM). Its
// boot loader takes firmware updates.
//   stelvane_configurable_sim [address in hex, default 21]

#include "ConfigurableDevice.h"
#include "StelvanePersona.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {
int g_signalPipe[2];
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &byte, 1);
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    bool ok = false;
    const uint address = argc > 1 ? QString::fromLatin1(argv[1]).toUInt(&ok, 16) : 0x21;
    if (argc > 1 && (!ok || address == 0 || address > 0xFF)) {
        std::fprintf(stderr, "usage: %s [bus address in hex]\n", argv[0]);
        return 2;
    }
    SimThread sim(configurable::lineWithDevice(quint8(address)));
    const QString line = sim.begin([](kelvosim::Simulator &s) {
        kelvosim::installConfigAreaPersona(*s.device("dev"), configurable::makeAreas());
        // Its boot loader takes update files (records 3F 01 .., 3F n ..).
        kelvosim::installStelvanePersona(*s.device("dev"));
    });
    if (line.isEmpty())
        return 1;
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
    if (::pipe(g_signalPipe) != 0)
        return 1;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    QSocketNotifier notifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    return app.exec();
}
