// The channel and configuration replies: free channels, the configuration
// reply's branches by reader family, the ASCII configuration reply.

#include "ConfigReplies.h"
#include "ConfigReplyHost.h"
#include "HobConfiguration.h"
#include "QuietDiagnosticsAndEpc.h"
#include "ReplyRig.h"
#include "modDevProps.h"

#include <gtest/gtest.h>

namespace {

// One object plays several service roles and writes them into a single list, so the order of calls
// across those roles is kept. The plain bool members are the answers to the queries, to be set
// before a reply is dispatched.
class FakeConfig : public ConfigReplyHost,
                   public HobConfiguration,
                   public BusDeviceReplies,
                   public ReaderConfigWindow,
                   public UhfConfigReplies,
                   public QuietDiagnosticsAndEpc
{
public:
    QStringList calls;
    bool statusOption = true;
    bool readerTest = false;
    bool hfDiag = true;
    bool zubTakes = true;

    bool readerStatusWindowOption() const override { return statusOption; }
    bool readerTestOpen() const override { return readerTest; }
    bool hfDiagnosisOpen() const override { return hfDiag; }
    void hfDiagnosisMeasurement(const QByteArray &d) override { calls << "hfDiag " + d.toHex(); }
    // The text is padded with blanks to fixed columns; simplified() folds them, so the record
    // reads 03 07.
    void showFreeChannels(const QString &text) override { calls << "free " + text.simplified(); }
    void setMaxPendingMessages(int n) override { calls << QStringLiteral("pending %1").arg(n); }
    bool zubConfigReceived(const QByteArray &d) override
    {
        calls << QStringLiteral("zub %1").arg(d.size());
        // The answer decides what follows: showZubSettings is expected after a true.
        return zubTakes;
    }
    void showZubSettings() override { calls << "zubSettings"; }
    void showZubPowerTable(const QByteArray &d) override
    {
        calls << QStringLiteral("power %1").arg(d.size());
    }
    void hobConfigReceived(const QByteArray &d, int p) override
    {
        calls << QStringLiteral("hob %1 %2").arg(d.size()).arg(p);
    }
    void showReaderConfigFromBytes(const QByteArray &d) override
    {
        calls << QStringLiteral("config %1").arg(d.size());
    }
    void showReaderConfigFromHexText(const QString &t) override
    {
        calls << QStringLiteral("configHex %1").arg(t.size());
    }
    void unloadReaderSettings() override { calls << "unloadReaderSettings"; }
    // Roles the configuration replies do not reach.
    void setConcentratorFirmware(qint32) override {}
    void requestHobConfiguration() override {}
    bool busPollingRunning() const override { return false; }
    void retriggerPolling() override {}
    bool pollingRunActive() const override { return false; }
    bool quickSearchActive() const override { return false; }
    void pollingShowVersion(qint32, qint32, const QString &, const QString &,
                            const QString &) override
    {}
    void quickSearchAddDevice(qint32, qint32, int, const QString &) override {}
    bool configSnrOption() const override { return false; }
    void showReaderSettingsWindow() override {}
    void readerSettingsShowFilter(bool) override {}
    void readerSettingsMakeInvalid() override {}
    void setUhfConfigDevice(qint32, qint32) override {}
    bool configurationEnable() const override { return false; }
};

// Wires a real ConfigReplies to the fakes for one device type. The services hold pointers to
// members and a lambda that captures this, so a rig has to stay where it was built and must not be
// copied or moved.
struct ConfigRig
{
    explicit ConfigRig(qint32 type)
    {
        r.rig.state.identity.deviceType = type;
        replies.setServices({.config = &config,
                             .trace = &r.trace,
                             .statusLine = &r.rig.desk,
                             .showErrorCode = [this](int code) { errors << code; },
                             .hob = &config,
                             .data = &r.host,
                             .devices = &config,
                             .readerConfig = &config,
                             .uhf = &config,
                             .diagnosticsAndEpc = &config});
    }
    // Joins the fakes' calls first, then the status line, then sounds and traces. The order inside
    // a group is real, the order between groups is not. Error codes are kept apart in errors.
    QStringList all() const
    {
        return config.calls + r.rig.desk.calls.filter("show") +
               r.host.calls.filter(QRegularExpression("^(sound|trace)"));
    }
    ReplyRig r;
    FakeConfig config;
    QList<int> errors;
    // Declared last because it is built on the state inside r. It is also destroyed first, while
    // the objects its services point to still exist.
    ConfigReplies replies{r.rig.state};
};

TEST(ConfigReplies, FreeChannelText)
{
    const QString text = ConfigReplies::freeChannelsText(QByteArray::fromHex("030746"));
    // Each entry takes 12 columns, ten blanks and two digits, so 192 characters make 16 entries
    // and the first 24 hold 03 and 07. The third byte, 46, leaves nothing visible.
    EXPECT_EQ(text.size(), 192);
    EXPECT_EQ(text.left(24), "          03          07");
    EXPECT_EQ(text.simplified(), "03 07");
    // 0x13 has three bits set and gives three lines; the bit in 0x40 has no text, so the result is
    // empty.
    EXPECT_EQ(ConfigReplies::rfDiagText(0x13),
              "RF hardware FAILURE\r\nTOO NOISY\r\nRF power calibration error\r\n");
    EXPECT_EQ(ConfigReplies::rfDiagText(0x40), "");
}

// For the UHF type the data picks the receiver: 03 07 46 goes to the channel list, while ff 01
// goes to the open diagnosis with its ff included. Both end in the same message and sound. The HF
// type ignores the reply.
TEST(ConfigReplies, ChannelReply)
{
    ConfigRig uhf(0x20D5);
    uhf.replies.dispatchChannelReply(QByteArray::fromHex("030746"));
    EXPECT_EQ(uhf.all(),
              (QStringList{"free 03 07", "showAck 'HF Diagnosis received' 64", "sound 15"}));
    ConfigRig diag(0x20D5);
    diag.replies.dispatchChannelReply(QByteArray::fromHex("ff01"));
    EXPECT_EQ(diag.all(),
              (QStringList{"hfDiag ff01", "showAck 'HF Diagnosis received' 64", "sound 15"}));
    ConfigRig hf(0x2026);
    hf.replies.dispatchChannelReply(QByteArray::fromHex("0307"));
    EXPECT_TRUE(hf.all().isEmpty());
}

TEST(ConfigReplies, ParameterReplyBranches)
{
    // The first byte is not handed on, so 89 bytes are the smallest block here that reaches the
    // window, as 88. One byte less unloads the reader settings instead, and no sound is played.
    const QByteArray big(89, '\1');
    struct Case
    {
        const char *name;
        qint32 type;
        QByteArray data;
        int error;
        bool readerTest;
        QStringList expected;
    };
    // The concentrator's 06 05 sets five pending messages and passes on the one byte behind the
    // 06. An open reader test hides the message of a bare acknowledgement, and an error shows
    // nothing through the recorded calls.
    const Case cases[] = {
        {"ack", 0x2026, QByteArray(1, '\0'), 0, false, {"showSuccess 'configuration updated' 5"}},
        {"ackDuringReaderTest", 0x2026, QByteArray(1, '\0'), 0, true, {}},
        {"register",
         0x2026,
         big,
         0,
         false,
         {"config 88", "showAck 'configuration received' 64", "sound 4"}},
        {"shortRegister",
         0x2026,
         big.left(88),
         0,
         false,
         {"unloadReaderSettings", "showAck 'configuration received' 64"}},
        {"concentratorPending",
         0x2046,
         QByteArray::fromHex("0605"),
         0,
         false,
         {"pending 5", "hob 1 0", "showAck 'configuration received' 64",
          "trace !Received MaxPendigMessages=5"}},
        {"spectrum", 0x204C, big, 0, false, {"showAck 'configuration received' 64"}},
        {"error", 0x2026, big, 0x33, false, {}},
    };
    for (const Case &c : cases) {
        ConfigRig g(c.type);
        g.config.readerTest = c.readerTest;
        g.replies.dispatchParameterReply(c.data, 0, c.error);
        EXPECT_EQ(g.all(), c.expected) << c.name;
        // The error goes out through showErrorCode alone, with its code unchanged.
        if (c.error) {
            EXPECT_EQ(g.errors, QList<int>{c.error});
        }
        // A reply of at most one byte counts as an acknowledgement, even in the reader test row
        // where nothing is shown; an error prevents it.
        EXPECT_EQ(g.r.rig.state.flags.configAcknowledged, c.data.size() <= 1 && !c.error) << c.name;
    }
}

TEST(ConfigReplies, OlderUhfAreas)
{
    // Takes the first type of the set as its representative, so the set must not be empty.
    const qint32 older = modDevProps::olderUhfSet()[0];
    ConfigRig a(older);
    // The leading 02 selects the settings area and is cut off, which leaves two bytes. The
    // settings are shown because the fake accepts them.
    a.replies.dispatchParameterReply(QByteArray::fromHex("020102"), 0, 0);
    EXPECT_EQ(a.config.calls, (QStringList{"zub 2", "zubSettings"}));
    EXPECT_TRUE(a.r.host.calls.contains("sound 4"));
    ConfigRig p(older);
    p.replies.dispatchParameterReply(QByteArray(1, '\x80') + QByteArray(50, '\1'), 0, 0);
    EXPECT_EQ(p.config.calls, QStringList{"power 50"});
    ConfigRig s(older);
    // The power table needs 50 bytes behind the 80; with 49 it is not shown and the sound for a
    // received configuration stays out.
    s.replies.dispatchParameterReply(QByteArray(1, '\x80') + QByteArray(49, '\1'), 0, 0);
    EXPECT_TRUE(s.config.calls.isEmpty());
    EXPECT_FALSE(s.r.host.calls.contains("sound 4"));
}

TEST(ConfigReplies, AsciiConfigurationReply)
{
    ConfigRig g(0x2026);
    // The three characters G00 are cut off and 116 hex digits, 58 bytes, must remain. With 115 the
    // reader settings are unloaded instead.
    g.replies.asciiConfigReply("G00" + QString(116, 'A'));
    g.replies.asciiConfigReply("G00" + QString(115, 'A'));
    EXPECT_EQ(g.config.calls, (QStringList{"configHex 116", "unloadReaderSettings"}));
}

TEST(ConfigReplies, AsciiGReplyThroughTheAssembler)
{
    ConfigRig g(0x2026);
    // The whole service set is assigned again to put the real ConfigReplies in the parsers' place,
    // so the other roles have to be named once more.
    g.r.ascii.setServices({.host = &g.r.rig.desk,
                           .replyHost = &g.r.host,
                           .statusLine = &g.r.rig.desk,
                           .parsers = &g.replies,
                           .version = &g.r.version,
                           .data = &g.r.host,
                           .readerConfig = &g.r.host});
    // Behind the three-character prefix only 00 is left, far below 116 digits, so the call that
    // arrives is the unload. It shows that the assembler passes the line on with its G.
    g.r.ascii.assembleAsciiFrame("\x02GFF00\r\n");
    EXPECT_EQ(g.config.calls, QStringList{"unloadReaderSettings"});
}

} // namespace
