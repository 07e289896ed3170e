#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <chrono>
#include <initializer_list>
#include <thread>

namespace testsupport {

// A scratch folder private to this test process, removed when it ends.
// XDG_CONFIG_HOME points below it, so nothing a test writes reaches the
// user's real settings.
QString scratchDir();

// A fresh, empty subfolder of the scratch folder.
QString freshDir(const QString &name);

// The path of a serial device that is not there, private to this test
// process. The serial port takes a lock named after the device's file name
// before it opens it, so two test processes that try the same missing name
// at once see each other's lock instead of the missing device.
QString missingDevicePath(const QString &name);

// A byte array from a list of byte values: bytes({0x01, 0xFF}).
QByteArray bytes(std::initializer_list<int> values);

// A TCP port that nothing on this machine holds now, for a test that names a
// port before something listens on it (a bridge port on a program's command
// line) or that needs one nobody answers on. It lies below the system's
// ephemeral range, so no socket bound to port 0 meanwhile (another test's
// simulator or server, the local end of any connection) can take it; one
// port the system hands out and the test lets go of could be handed out
// again at once. Test processes start their search at different places.
quint16 unusedPort();

// How long something took, printed ("[   time   ] key: 123 ms") and kept as
// the running case's property `key`. A test asserts what happened and may
// print its time; a limit on that time is a benchmark's figure (bench/),
// since a loaded machine may take any time.
void printTime(const char *key, qint64 ms);

// Holds a TCP port without listening on it while it lives: a connection to
// it is refused, and no other socket (another test's simulator bound to
// port 0) can take the port meanwhile. For a port a test closed to have
// nobody answer on it.
class PortHold
{
public:
    explicit PortHold(quint16 port);
    ~PortHold();
    PortHold(const PortHold &) = delete;
    PortHold &operator=(const PortHold &) = delete;

    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace testsupport
