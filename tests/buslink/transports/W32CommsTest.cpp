/*
 * Checks that a baud rate set on an open serial port reaches the terminal driver and can be read
 * back, and that failures come out as `PortError` with a fixed number, text and source. The
 * fixture opens the slave side of a pseudo-terminal through `QSerialPort`, so no hardware is
 * needed. The failure tests also use a port that was never opened and a pipe, which is a valid
 * descriptor but no terminal.
 */
#include "W32Comms.h"
#include "PortError.h"
#include "PtyPair.h"
#include "SerialSettings.h"

#include <gtest/gtest.h>

#include <QSerialPort>

#include <functional>
#include <vector>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

class W32CommsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in `SetUp` makes the test framework skip the test body, so no test runs
        // on a port that did not open.
        ASSERT_TRUE(m_pty.isValid());
        m_port.setPortName(m_pty.slavePath());
        m_port.setObjectName(QStringLiteral("MSComm1"));
        ASSERT_TRUE(m_port.open(QIODevice::ReadWrite));
    }

    // Declared before the port, so it is destroyed after it: the port closes while its terminal
    // still exists.
    PtyPair m_pty;
    QSerialPort m_port;
};

TEST_F(W32CommsTest, RatesTheDriverTakesAreSetAndReadBack)
{
    // Standard, high and odd rates all go through the handle.
    for (const qint32 rate : {9600, 115200, 230400, 250000, 1000000}) {
        // 250000 has no speed constant in Linux's termios, unlike the other rates in the list.
        W32Comms::setBaudRate(m_port, rate);
        EXPECT_EQ(W32Comms::getBaudRate(m_port), rate) << rate;
    }
}

TEST_F(W32CommsTest, OtherLineSettingsSurviveARateChange)
{
    // A pseudo-terminal keeps no parity or character size, but it keeps the
    // stop bits and the flow control flags.
    ASSERT_TRUE(m_port.setStopBits(QSerialPort::TwoStop));
    ASSERT_TRUE(m_port.setFlowControl(QSerialPort::SoftwareControl));
    W32Comms::setBaudRate(m_port, 230400);
    // The line itself, not the port object's idea of it.
    termios line{};
    ASSERT_EQ(::tcgetattr(static_cast<int>(m_port.handle()), &line), 0);
    EXPECT_EQ(W32Comms::getBaudRate(m_port), 230400);
    EXPECT_TRUE(line.c_cflag & CSTOPB);
    EXPECT_TRUE(line.c_iflag & IXON);
}

TEST_F(W32CommsTest, FailuresRaiseTheirNumbersAndTexts)
{
    // One failing call with the number and text it must raise; `what` names the case in the test
    // output, as a lambda cannot be printed.
    struct Case
    {
        const char *what;
        std::function<void()> call;
        int number;
        QString description;
    };
    QSerialPort closed;
    closed.setObjectName(QStringLiteral("MSComm1"));
    // A pipe end can be used as a descriptor but has no terminal state to read. That gives 8021,
    // where the closed port gives 8018.
    int pipeFds[2] = {-1, -1};
    ASSERT_EQ(::pipe(pipeFds), 0);
    // The lambdas hold `closed` and `pipeFds` by reference, so the pipe may be closed only after
    // the loop has run them.
    const std::vector<Case> cases = {
        {"get on a closed port", [&] { W32Comms::getBaudRate(closed); }, 8018,
         QStringLiteral("Operation valid only when the port is open")},
        {"set on a closed port", [&] { W32Comms::setBaudRate(closed, 9600); }, 8018,
         QStringLiteral("Operation valid only when the port is open")},
        {"get on no terminal", [&] { W32Comms::getBaudRate(pipeFds[0], QStringLiteral("x")); },
         8021, QStringLiteral("Could not read current state of the port")},
        {"set on no terminal",
         [&] { W32Comms::setBaudRate(pipeFds[0], 9600, QStringLiteral("x")); }, 8021,
         QStringLiteral("Could not read current state of the port")},
        {"rate 0", [&] { W32Comms::setBaudRate(m_port, 0); }, 8015,
         QStringLiteral("Could not set port to specified baud rate (0)")},
    };
    for (const Case &c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.what << ": nothing raised";
        } catch (const PortError &e) {
            EXPECT_EQ(e.number(), c.number) << c.what;
            EXPECT_EQ(e.description(), c.description) << c.what;
        }
    }
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
}

TEST_F(W32CommsTest, ARefusedRateKeepsThePreviousOne)
{
    // 19200 differs from the 9600 that `QSerialPort` starts with, so the last check cannot pass on
    // a port that merely fell back to its default.
    W32Comms::setBaudRate(m_port, 19200);
    EXPECT_THROW(W32Comms::setBaudRate(m_port, -5), PortError);
    EXPECT_EQ(W32Comms::getBaudRate(m_port), 19200);
}

TEST_F(W32CommsTest, TheSourceIsThePortsName)
{
    QSerialPort closed;
    closed.setObjectName(QStringLiteral("MSComm1"));
    try {
        W32Comms::getBaudRate(closed);
        FAIL();
    } catch (const PortError &e) {
        EXPECT_EQ(e.source(), QStringLiteral("MSComm1"));
        EXPECT_EQ(e.errorPart(),
                  QStringLiteral("Error 8018 (Operation valid only when the port is open"));
    }
}

} // namespace
