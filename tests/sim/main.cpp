// kelvo-sim: simulated Kelvo bus devices and readers for demos and manual
// tests. Without a configuration it runs one HF reader with three transponders
// in its field on TCP 127.0.0.1:2101.

#include "ConfigurableAreas.h"
#include "Recorder.h"
#include "SimConfigReader.h"
#include "SimDevice.h"
#include "Simulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

void out(const QString &line)
{
    std::fprintf(stdout, "kelvo-sim: %s\n", qUtf8Printable(line));
    // Flushed line by line, because stdout on a pipe is otherwise buffered in blocks and a waiting
    // script would see "ready" late.
    std::fflush(stdout);
}

void err(const QString &line)
{
    std::fprintf(stderr, "kelvo-sim: %s\n", qUtf8Printable(line));
}

} // namespace

int main(int argc, char **argv)
{
    // SIGINT and SIGTERM arrive through a signalfd on the event loop, so the
    // simulator closes its links and exits normally. They are blocked before
    // any thread starts, so every thread inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Non-blocking, so the read loop in the notifier's handler ends when no signal is left instead
    // of hanging the event loop. A failure gives -1, which is why later uses test signalFd first.
    const int signalFd = signalfd(-1, &stopSignals, SFD_NONBLOCK | SFD_CLOEXEC);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kelvo-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulates readers and other devices on a Kelvo bus, reached over TCP, "
                       "UDP or a pseudo-terminal.\nWithout --config: one HF reader (address 0x3F, "
                       "type 2026, serial 12345678) with three HF transponders in its "
                       "field and a configuration for Stelvane, on TCP 127.0.0.1:2101.\n"
                       "Stops on SIGINT or SIGTERM.\n\n") +
        kelvosim::SimConfigReader::formatHelp() + QStringLiteral("\nExample:\n") +
        kelvosim::SimConfigReader::example());
    parser.addHelpOption();
    const QCommandLineOption configOption({QStringLiteral("c"), QStringLiteral("config")},
                                          QStringLiteral("Read the devices and links from <file>."),
                                          QStringLiteral("file"));
    const QCommandLineOption portOption(
        {QStringLiteral("p"), QStringLiteral("port")},
        QStringLiteral("Use <port> for the first TCP or UDP link (0: any free port)."),
        QStringLiteral("port"));
    const QCommandLineOption traceOption(
        {QStringLiteral("t"), QStringLiteral("trace")},
        QStringLiteral("Print every frame and byte run received and sent."));
    parser.addOption(configOption);
    parser.addOption(portOption);
    parser.addOption(traceOption);
    // process() ends the program itself for --help and for unknown options, so the code below runs
    // with options the parser knows.
    parser.process(app);

    // These defaults stand unless --config replaces them. The port option is applied afterwards,
    // so it also changes a link that came from a file.
    kelvosim::SimConfig config = kelvosim::SimConfig::defaults();
    if (parser.isSet(configOption)) {
        QString error;
        std::optional<kelvosim::SimConfig> read =
            kelvosim::SimConfigReader::readFile(parser.value(configOption), &error);
        if (!read) {
            err(error);
            // Exit code 2 stands for an unusable option or configuration; 1, further down, stands
            // for a simulator that could not start.
            return 2;
        }
        config = *read;
    }
    if (parser.isSet(portOption)) {
        bool ok = false;
        // Parsed into a wider type than quint16, so 65536 fails the range check instead of being
        // cut to 0. Text that is no number, or a negative one, leaves ok false.
        const uint port = parser.value(portOption).toUInt(&ok);
        if (!ok || port > 65535) {
            err(QStringLiteral("--port: expected a port number from 0 to 65535"));
            return 2;
        }
        bool applied = false;
        for (kelvosim::LinkConfig &link : config.links) {
            // A pseudo-terminal has no port, so such links are passed over. The first other link
            // takes the number and the rest keep theirs.
            if (link.kind != kelvosim::LinkKind::Pty) {
                link.port = quint16(port);
                applied = true;
                break;
            }
        }
        if (!applied) {
            err(QStringLiteral("--port: the configuration has no TCP or UDP link"));
            return 2;
        }
    }

    // Declared after app and therefore destroyed before it, while the Qt application object still
    // exists.
    kelvosim::Simulator simulator(config);
    // The areas are installed before start(), so a client that connects at once already finds
    // them.
    for (const auto &device : simulator.devices())
        if (device->config().configurable)
            kelvosim::installConfigAreaPersona(*device, configurable::makeAreas());
    // Connected before start(), so entries recorded during the start are printed too.
    if (parser.isSet(traceOption)) {
        QObject::connect(&simulator.recorder(), &kelvosim::Recorder::recorded, &app,
                         [](const kelvosim::RecordEntry &e) {
                             std::fprintf(stdout, "%s\n",
                                          qUtf8Printable(kelvosim::Recorder::format(e)));
                             std::fflush(stdout);
                         });
    }
    QString error;
    if (!simulator.start(&error)) {
        err(error);
        return 1;
    }
    // Printed after start(), when a listening or bound link knows its real port. With --port 0
    // this is where a user can read which one was chosen.
    for (kelvosim::SimLink *link : simulator.links())
        out(QStringLiteral("link %1 %2 %3")
                .arg(link->name(), kelvosim::linkKindName(link->kind()), link->endpoint()));
    // The numbers are hexadecimal with leading zeros: address 5 prints as 05, serial number 0x105
    // as 00000105.
    for (const auto &device : simulator.devices())
        out(QStringLiteral("device %1 address %2 type %3 serial %4")
                .arg(device->name())
                .arg(device->address(), 2, 16, QLatin1Char('0'))
                .arg(device->deviceType(), 4, 16, QLatin1Char('0'))
                .arg(device->serialNumber(), 8, 16, QLatin1Char('0')));

    QSocketNotifier *signalNotifier = nullptr;
    if (signalFd >= 0) {
        signalNotifier = new QSocketNotifier(signalFd, QSocketNotifier::Read, &app);
        QObject::connect(signalNotifier, &QSocketNotifier::activated, &app, [signalFd] {
            signalfd_siginfo info;
            // Drains what is waiting, so SIGINT and SIGTERM arriving together get a line each. A
            // read that does not fill the structure ends the loop.
            while (::read(signalFd, &info, sizeof info) == ssize_t(sizeof info))
                out(QStringLiteral("signal %1, stopping").arg(info.ssi_signo));
            QCoreApplication::quit();
        });
    }
    out(QStringLiteral("ready"));
    const int rc = app.exec();
    // stop() has returned before "stopped" is printed, so a script can take that line as the end
    // of the links.
    simulator.stop();
    if (signalFd >= 0)
        ::close(signalFd);
    out(QStringLiteral("stopped"));
    return rc;
}
