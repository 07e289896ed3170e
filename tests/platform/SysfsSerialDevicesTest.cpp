// The serial device listing from a sysfs tree built in a scratch folder:
// which ttys count and where their descriptions come from.

#include "SysfsSerialDevices.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

void write(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

TEST(SysfsSerialDevicesTest, ListsRealSerialDevicesWithTheirProductNames)
{
    const QString root = testsupport::freshDir(QStringLiteral("sysfsserial"));
    const QString devices = root + QStringLiteral("/devices");
    const QString tty = root + QStringLiteral("/class/tty");
    const QString dev = root + QStringLiteral("/dev");
    QDir().mkpath(tty);
    // A USB adapter: the product name sits two levels above the tty's device.
    const QString usbIf = devices + QStringLiteral("/usb1/1-1/1-1:1.0");
    write(devices + QStringLiteral("/usb1/1-1/product"), "FT232R USB UART\n");
    write(usbIf + QStringLiteral("/ttyUSB0/.keep"), "");
    QDir().mkpath(tty + QStringLiteral("/ttyUSB0"));
    QFile::link(usbIf + QStringLiteral("/ttyUSB0"), tty + QStringLiteral("/ttyUSB0/device"));
    // A UART with a chip, one slot without (type 0), a virtual console.
    for (const char *name : {"ttyS0", "ttyS1"}) {
        const QString n = QString::fromLatin1(name);
        QDir().mkpath(devices + QStringLiteral("/serial8250/") + n);
        QDir().mkpath(tty + QLatin1Char('/') + n);
        QFile::link(devices + QStringLiteral("/serial8250/") + n,
                    tty + QLatin1Char('/') + n + QStringLiteral("/device"));
    }
    write(tty + QStringLiteral("/ttyS0/type"), "4\n");
    write(tty + QStringLiteral("/ttyS1/type"), "0\n");
    QDir().mkpath(tty + QStringLiteral("/tty1"));
    // A device node for each, and one tty whose node is missing.
    for (const char *name : {"ttyUSB0", "ttyS0", "ttyS1", "tty1"})
        write(dev + QLatin1Char('/') + QString::fromLatin1(name), "");
    QDir().mkpath(tty + QStringLiteral("/ttyACM0"));
    QDir().mkpath(devices + QStringLiteral("/acm"));
    QFile::link(devices + QStringLiteral("/acm"), tty + QStringLiteral("/ttyACM0/device"));

    const QList<sysfsserial::TtyDevice> found = sysfsserial::list(tty, dev);
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].devPath, dev + QStringLiteral("/ttyS0"));
    EXPECT_TRUE(found[0].description.isEmpty());
    EXPECT_EQ(found[1].devPath, dev + QStringLiteral("/ttyUSB0"));
    EXPECT_EQ(found[1].description, QStringLiteral("FT232R USB UART"));
}

} // namespace
