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

// Runs the event loop until `pred` holds or `ms` have passed; for tests
// whose other side (a worker thread, the browser) runs on real time.
template <typename Pred>
bool spinUntil(Pred pred, int ms = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace testsupport
