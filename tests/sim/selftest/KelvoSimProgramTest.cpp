// kelvo-sim as a program: starts with the default configuration, answers a
// version request, stops on SIGTERM.

#include "KelvoDecoder.h"
#include "KelvoFrame.h"
#include "SimTestClient.h"
#include "WaitUntil.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>

namespace {

// Runs the built kelvo-sim binary as a child process and checks it from outside, through its
// printed lines, its TCP port and its exit code. The wrapper starts the process on construction,
// gathers standard output in one buffer shared by the line wait and output(), and kills a process
// still running when it goes out of scope. The first test must read the link line before it can
// connect, because the port is known only from there. The second runs the program twice to its own
// exit, for the help text and for a bad configuration.
class Program
{
public:
    explicit Program(const QStringList &args)
    {
        m_process.setProgram(QStringLiteral(KELVO_SIM_PROGRAM));
        m_process.setArguments(args);
        m_process.start();
    }
    ~Program()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    // Waits until the program printed a line matching `pattern`.
    QRegularExpressionMatch waitForLine(const QString &pattern, int timeoutMs = 10000)
    {
        // Multiline lets ^ and $ match at the line breaks inside the buffer, so a pattern can
        // describe one whole printed line among several.
        const QRegularExpression re(pattern, QRegularExpression::MultilineOption);
        QRegularExpressionMatch match;
        waitUntil(
            [&] {
                // The match runs over everything gathered so far, so a line that arrives in two
                // reads, or came before this call, is still found.
                m_out += m_process.readAllStandardOutput();
                match = re.match(QString::fromUtf8(m_out));
                // An exit also ends the wait, so a failed start does not use up the timeout. The
                // caller has to check hasMatch().
                return match.hasMatch() || m_process.state() == QProcess::NotRunning;
            },
            timeoutMs);
        return match;
    }
    bool waitForExit(int timeoutMs = 10000)
    {
        return waitUntil([&] { return m_process.state() == QProcess::NotRunning; }, timeoutMs) ==
               WaitResult::Satisfied;
    }
    QByteArray output()
    {
        // Reading drains the process's buffer, so new bytes are appended to what waitForLine()
        // already took.
        m_out += m_process.readAllStandardOutput();
        return m_out;
    }
    QProcess &process() { return m_process; }

private:
    QProcess m_process;
    QByteArray m_out;
};

TEST(KelvoSimProgram, AnswersAVersionRequestAndStopsOnSigterm)
{
    // The default configuration, on a free port instead of 2101.
    Program sim({QStringLiteral("--port"), QStringLiteral("0")});
    const QRegularExpressionMatch m =
        sim.waitForLine(QStringLiteral("^kelvo-sim: link tcp tcp-server 127\\.0\\.0\\.1:(\\d+)$"));
    ASSERT_TRUE(m.hasMatch()) << sim.output().toStdString();
    ASSERT_TRUE(sim.waitForLine(QStringLiteral("^kelvo-sim: ready$")).hasMatch());

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(m.captured(1).toUInt()));
    QByteArray reply;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { reply += socket.readAll(); });
    // The connection may still be pending; the socket buffers the bytes until it is up.
    socket.write(commandBytes(0x3F, 2));
    std::vector<KelvoFrame> frames;
    waitUntil(
        [&] {
            // Each pass decodes the whole reply again with a new decoder, so frames left from an
            // earlier pass would be counted twice.
            frames.clear();
            KelvoDecoder decoder;
            decoder.feed(reply,
                         [&](QByteArrayView f) { frames.push_back(KelvoFrame::decode(f, false)); });
            return !frames.empty();
        },
        10000);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].fields.rxCMD, 2);
    EXPECT_EQ(frames[0].data, hexBytes("78 56 34 12 26 20 23 01 01 02"));

    sim.process().terminate(); // SIGTERM
    ASSERT_TRUE(sim.waitForExit());
    EXPECT_EQ(sim.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.process().exitCode(), 0);
    EXPECT_TRUE(sim.output().contains("kelvo-sim: stopped")) << sim.output().toStdString();
}

TEST(KelvoSimProgram, ExplainsItselfAndRefusesABadConfiguration)
{
    Program help({QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForExit());
    EXPECT_EQ(help.process().exitCode(), 0);
    const QByteArray text = help.output();
    EXPECT_TRUE(text.contains("\"devices\"") && text.contains("tcp-server") &&
                text.contains("--config"))
        << text.toStdString();

    const QString path =
        testsupport::freshDir(QStringLiteral("kelvo-sim")) + QStringLiteral("/bad.json");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"devices": [{"address": 300}], "links": [{"type": "tcp-server"}]})");
    file.close();
    Program bad({QStringLiteral("--config"), path});
    ASSERT_TRUE(bad.waitForExit());
    EXPECT_EQ(bad.process().exitCode(), 2);
    // Program gathers standard output only, so the error text is read from the process itself. It
    // must name the entry holding 300, which does not fit in one byte.
    EXPECT_TRUE(bad.process().readAllStandardError().contains("devices[0].address"));
}

} // namespace
