// The UHF register image end to end: the application and its main window
// against a simulated UHF reader at the firmware of each image layout. The
// version reply names the reader to the image, GET fills it from the
// reader's configuration, SET sends it back as it stands.

#include "ProgramRig.h"
#include "RecordEntry.h"
#include "ShowHideLog.h"
#include "UhfSimReader.h"
#include "ZubSettingsWindow.h"
#include "frmMessage.h"
#include "modZub.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTimer>

namespace {

using namespace kelvosim;

constexpr quint16 kUhfReader = 0x2063;

QByteArray pattern(int length)
{
    QByteArray out;
    for (int i = 0; i < length; ++i)
        out.append(char(quint8(0x21 + i * 5)));
    return out;
}

DeviceConfig uhfReader(qint32 firmware)
{
    return uhfSimReader(kUhfReader, firmware, pattern(117));
}

bool received(ProgramRig &p, const QByteArray &data)
{
    for (const RecordEntry &e : p.sim->recorder().frames(RecordEntry::Direction::Received))
        if (e.frame.contains(data))
            return true;
    return false;
}

// The frames the simulator heard, for failure messages.
std::string traffic(ProgramRig &p)
{
    QByteArray all;
    for (const RecordEntry &e : p.sim->recorder().frames(RecordEntry::Direction::Received))
        all += e.frame.toHex() + ' ';
    return all.toStdString();
}

TEST(UhfConfigEndToEnd, GetFillsTheImageAndSetSendsItAtEachLayout)
{
    struct Case
    {
        qint32 firmware;
        int length;
    };
    for (const Case c : {Case{0x101, 52}, Case{0x105, 76}, Case{0x118, 117}}) {
        SCOPED_TRACE(testing::Message() << "firmware 0x" << std::hex << c.firmware);
        ProgramRig p(uhfReader(c.firmware), LinkKind::TcpServer, QString(),
                     QStringLiteral("uhfconfig"));
        ASSERT_TRUE(p.started);
        p.start();
        ASSERT_TRUE(p.waitFor([&] { return p.app->readerState.identity.deviceType == kUhfReader; }))
            << p.boxes.join('\n').toStdString();
        modZub &uhf = p.app->uhfConfiguration;
        CZub &zub = uhf.zub();
        // The version handling names the reader to the image.
        EXPECT_EQ(zub.DeviceType(), kUhfReader);
        EXPECT_EQ(zub.FirmwareVersion(), c.firmware);
        EXPECT_EQ(zub.length(), c.length);
        EXPECT_TRUE(p.app->uhfConfiguration.configurationEnable());

        // GET: 9 [02 41], and the reply fills the image.
        p.app->readerCommands.readConfiguration();
        ASSERT_TRUE(p.waitFor([&] { return zub.image() == pattern(c.length); }))
            << zub.image().toHex().toStdString() << " after " << traffic(p);
        EXPECT_TRUE(received(p, QByteArray("\x02\x41", 2)));
        // The whole image loaded the configuration window.
        ASSERT_TRUE(p.waitFor([&] { return p.window->zubSettings().window() != nullptr; }));

        // An edit through the properties, then SET: 9 [02 38] and the image.
        zub.setTagType(CZub::TagEpcGen2Written);
        zub.setSchreibDaten(zub.UBoundSchreibDaten(), 0xA5);
        zub.setTriggerTimeout(100);
        const QByteArray image = zub.image();
        EXPECT_EQ(image.size(), c.length);
        p.app->readerState.flags.configAcknowledged = false;
        ASSERT_TRUE(uhf.sendZubConfiguration());
        ASSERT_TRUE(p.waitFor([&] { return p.app->readerState.flags.configAcknowledged; }));
        EXPECT_TRUE(received(p, QByteArray("\x02\x38", 2) + image));
        EXPECT_EQ(p.sim->device(0)->uhfImage().toHex(), image.toHex());
        EXPECT_EQ(quint8(image[33]), CZub::TagEpcGen2Written);
        if (c.length > CZub::ShortLength) {
            EXPECT_EQ(image.mid(36, 2), QByteArray("\x0F\x00", 2));
        }
    }
}

TEST(UhfConfigEndToEnd, NewerFirmwareIsNotConfiguredHere)
{
    ProgramRig p(uhfReader(0x119), LinkKind::TcpServer, QString(), QStringLiteral("uhfconfig"));
    ASSERT_TRUE(p.started);
    p.start();
    ASSERT_TRUE(p.waitFor([&] { return p.app->readerState.identity.deviceType == kUhfReader; }));
    EXPECT_FALSE(p.app->uhfConfiguration.configurationEnable());
    EXPECT_EQ(p.app->uhfConfiguration.zub().length(), CZub::LongLength);
    // GET asks for the version and then leaves the reader to the
    // configuration program, here with its "not found" message (closed
    // without Shift): no configuration request goes out.
    // The notice names the file as it is named here.
    QString title;
    QString text;
    {
        WhenAnyShown<frmMessage> closer([&](frmMessage *box) {
            title = box->windowTitle();
            text = box->lblMessage()->text().trimmed();
            box->accept();
        });
        p.app->readerCommands.readConfiguration();
    }
    EXPECT_EQ(title, QStringLiteral("Tavro : configuration program not found"));
    EXPECT_EQ(text.toStdString(), "Tavro could not find the Stelvane application.\n\n"
                                  "Stelvane is required to configure the KIV1 (Europe).\n\n"
                                  "Copy stelvane to the Tavro folder and restart Tavro.\n"
                                  "Tavro may be able to configure the device but it is "
                                  "recommended to use stelvane.");
    EXPECT_FALSE(received(p, QByteArray("\x02\x41", 2))) << traffic(p);
    EXPECT_EQ(p.app->uhfConfiguration.zub().image(), QByteArray(CZub::LongLength, '\0'));
}

} // namespace
