/*
 * Feeds byte streams into the bus control and checks which signals come out and what the receive
 * fields then hold. Most tests call receiveBytes() directly; the link tests go through a fake
 * transport instead, which also covers line errors, a close by the peer and the polling timers. A
 * recorder turns the receive signals into short texts in one list, so their order can be checked
 * along with their number. Further tests cover the text conversions and the stored properties.
 */
#include "KelvoCommFakes.h"
#include "KelvoCrc.h"
#include "KelvoEncoder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

using namespace kelvotest;

namespace {

// Every signal of the receive path, in order, as text.
struct Recorder
{
    // The connections hold this recorder's address and have no context object that would end them.
    // The recorder must therefore stay where it was built, and the control must raise nothing once
    // it is gone.
    explicit Recorder(KelvoComm &comm)
    {
        QObject::connect(&comm, &KelvoComm::ByteReceived, [this](quint8 b, bool in) {
            // Two hex digits, with a plus when the byte came inside a frame: 0x11 in a frame
            // becomes "B11+", the start byte before it "Bfb".
            events.append(
                QStringLiteral("B%1%2").arg(b, 2, 16, QLatin1Char('0')).arg(in ? "+" : ""));
        });
        QObject::connect(&comm, &KelvoComm::ShiftSequenceReceived, [this](quint8 b, bool) {
            events.append(QStringLiteral("S%1").arg(b, 2, 16, QLatin1Char('0')));
        });
        QObject::connect(&comm, &KelvoComm::CrcError, [this] { events.append("CRC"); });
        QObject::connect(&comm, &KelvoComm::MessageReceived,
                         [this](int m) { events.append(QStringLiteral("M%1").arg(m)); });
        QObject::connect(&comm, &KelvoComm::CommandReceived,
                         [this](int m) { events.append(QStringLiteral("C%1").arg(m)); });
    }
    // Drops the entries of single bytes and keeps the rest in order: escape sequences (S), CRC
    // errors, messages (M) and commands (C).
    QStringList deliveries() const
    {
        QStringList out;
        for (const QString &e : events)
            if (!e.startsWith('B'))
                out.append(e);
        return out;
    }
    QStringList events;
};

// Turns an unstuffed body into wire bytes with escapes, CRC and end byte. The leading FF bytes are
// left out so that stream lengths depend on the frame alone.
QByteArray wireOf(const char *body)
{
    KelvoEncoder::Options o;
    o.leadingDummies = false;
    return KelvoEncoder::encodeBody(hex(body), o);
}

} // namespace

TEST(KelvoCommReceive, PlainReplyRaisesEveryByteThenTheMessage)
{
    KelvoComm comm;
    Recorder rec(comm);
    comm.receiveBytes(hex("FF FF FB 11 21 02 00 01 02 21 CF FE"));
    // Twelve bytes on the wire give twelve byte events, and the message event comes after the last
    // of them.
    ASSERT_EQ(rec.events.size(), 13);
    EXPECT_EQ(rec.events.first(), "Bff");
    EXPECT_EQ(rec.events[2], "Bfb"); // the start byte came outside a frame
    EXPECT_EQ(rec.events[3], "B11+");
    EXPECT_EQ(rec.events.last(), "M2");
    EXPECT_EQ(comm.rxDST(), 0x11);
    EXPECT_EQ(comm.rxSRC(), 0x21);
    // A plain reply has no address field of its own, so ADR reads the same as the source.
    EXPECT_EQ(comm.rxADR(), 0x21);
    EXPECT_EQ(comm.rxCMD(), 2);
    EXPECT_EQ(comm.rxERR(), 0);
    EXPECT_EQ(comm.rxERR2(), 0);
    EXPECT_FALSE(comm.RxRouting());
    EXPECT_EQ(spaced(bytesOf(comm.msgBufferRx())), "01 02");
    EXPECT_EQ(comm.rxMessageLen(), 2);
    // Positions in rxByte() count from 1. Position 0 and positions past the data give 0 and no
    // failure.
    EXPECT_EQ(comm.rxByte(1), 1);
    EXPECT_EQ(comm.rxByte(2), 2);
    EXPECT_EQ(comm.rxByte(3), 0);
    EXPECT_EQ(comm.rxByte(0), 0);
    EXPECT_EQ(comm.rxMessageBufferAH(), "FB 11 21 02 00 01 02 21 CF FE ");
    // Unlike msgBufferRx(), this text runs on past the data: it starts after the five header bytes
    // and includes the two CRC bytes and the end byte.
    EXPECT_EQ(comm.rxMessageBuffer(), QString::fromLatin1("\x01\x02\x21\xCF\xFE"));
    EXPECT_FALSE(comm.inMessage());
}

TEST(KelvoCommReceive, StreamCases)
{
    struct Case
    {
        const char *name;
        QByteArray stream;
        QStringList deliveries;
    };
    const QByteArray good = hex("FB 11 21 02 00 01 02 21 CF FE");
    // Lengths count start byte, CRC and end byte. "FD 21 11 02" is 4 + 2 + 1 = 7 bytes and passes
    // as a command, while the same length starting with FB is discarded, as a reply also carries
    // an error byte. Discarded frames raise neither a message nor a CRC error.
    const Case cases[] = {
        {"changed data byte", hex("FB 11 21 02 00 01 03 21 CF FE"), {"CRC"}},
        {"restart mid-frame", hex("FB 11 21 02") + good, {"M2"}},
        {"7-byte command accepted", wireOf("FD 21 11 02"), {"C2"}},
        {"6-byte command discarded", wireOf("FD 21 11"), {}},
        {"7-byte message discarded", wireOf("FB 11 21 02"), {}},
        {"escaped start byte is data", wireOf("FB 11 21 02 00 FD"), {"Sfd", "M2"}},
        {"escape above 3 stands for itself",
         wireOf("FB 11 21 02 00 07").replace(hex("0007"), hex("00F807")),
         {"S07", "M2"}},
        {"noise between frames", hex("00 12 FF") + good + hex("34") + good, {"M2", "M2"}},
        {"routed reply", wireOf("FB 11 21 32 00 05 02 00 AA"), {"M2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KelvoComm comm;
        Recorder rec(comm);
        comm.receiveBytes(c.stream);
        EXPECT_EQ(rec.deliveries(), c.deliveries);
        // Whatever happens to the frame, each byte of the stream raises exactly one byte event,
        // including noise, escape bytes and discarded frames.
        EXPECT_EQ(rec.events.size() - rec.deliveries().size(), c.stream.size());
    }
}

TEST(KelvoCommReceive, RoutedReplyFields)
{
    KelvoComm comm;
    // MSG 32 marks a routed reply and shifts the later fields: after it come ERR 07, ADR 05, CMD
    // 02 and ERR2 09, and the data starts only at AA.
    comm.receiveBytes(wireOf("FB 11 21 32 07 05 02 09 AA BB"));
    EXPECT_TRUE(comm.RxRouting());
    EXPECT_EQ(comm.rxMSG(), 0x32);
    EXPECT_EQ(comm.rxERR(), 7);
    EXPECT_EQ(comm.rxADR(), 5);
    EXPECT_EQ(comm.rxCMD(), 2);
    EXPECT_EQ(comm.rxERR2(), 9);
    EXPECT_EQ(spaced(bytesOf(comm.msgBufferRx())), "AA BB");
}

TEST(KelvoCommReceive, CrcErrorEmptiesTheReceiveBuffer)
{
    KelvoComm comm;
    comm.receiveBytes(wireOf("FB 11 21 02 00 01"));
    // Six body bytes, two CRC bytes and the end byte make 9. The receive buffer keeps a good frame
    // after its delivery.
    EXPECT_EQ(comm.receiveBuffer().Count(), 9);
    // Here 01 02 stand in the place of the CRC and do not match the body FB 11 21 02 00.
    comm.receiveBytes(hex("FB 11 21 02 00 01 02 FE"));
    EXPECT_EQ(comm.receiveBuffer().Count(), 0);
    EXPECT_EQ(comm.receiveCounters().crcErrors, 1u);
}

TEST(KelvoCommReceive, NumberedFramesGoThroughTheNumberCheck)
{
    FakeNumbering numbering;
    KelvoComm comm;
    comm.setServices({.numbering = &numbering, .presenter = {}});
    Recorder rec(comm);

    // MSG 37 marks a numbered frame: ERR 00, message number 01, CMD 02 and ERR2 00 follow.
    const QByteArray numbered = wireOf("FB 11 21 37 00 01 02 00");
    comm.receiveBytes(numbered);
    ASSERT_EQ(numbering.checked.size(), 1);
    EXPECT_TRUE(numbering.checked[0].hasMessageNumber);
    EXPECT_EQ(numbering.checked[0].messageNumber, 1);
    EXPECT_FALSE(numbering.checked[0].startIsCommand);
    EXPECT_EQ(rec.deliveries(), QStringList{"M2"});
    EXPECT_EQ(comm.rxADR(), 0);

    // Dropped: no event, but the fields show the frame (nothing is running).
    numbering.drop = [](const KelvoRxFields &f) { return f.messageNumber == 5; };
    // Message number 5 is the one that drop rejects, with command 3 to tell it from the frame
    // before.
    comm.receiveBytes(wireOf("FB 11 21 37 00 05 03 00"));
    EXPECT_EQ(rec.deliveries(), QStringList{"M2"});
    EXPECT_EQ(comm.rxCMD(), 3);

    // Routed frames are not checked; with the handler off nothing is.
    comm.receiveBytes(wireOf("FB 11 21 32 00 05 02 00"));
    numbering.handler = false;
    comm.receiveBytes(numbered);
    // Only the first two frames reached the check: the accepted number 1 and the dropped number 5.
    EXPECT_EQ(numbering.checked.size(), 2);
    EXPECT_EQ(rec.deliveries(), (QStringList{"M2", "M2", "M55"})); // plain: 0x37 is the command
}

TEST(KelvoCommMembers, TextsAndConversions)
{
    // Without the second argument each byte is shown as hex, and the line breaks after the end
    // byte FE. With it, printable bytes appear as characters and the line breaks after 0A instead,
    // so FE no longer ends a line.
    EXPECT_EQ(KelvoComm::monStringB(0xFE), "<FE>\r\n");
    EXPECT_EQ(KelvoComm::monStringB(0x0A), "<0A>");
    EXPECT_EQ(KelvoComm::monStringB(65, true), "A");
    EXPECT_EQ(KelvoComm::monStringB(10, true), "<0A>\r\n");
    EXPECT_EQ(KelvoComm::monStringB(0x80, true), "<80>");
    EXPECT_EQ(KelvoComm::monStringB(0xFE, true), "<FE>");

    // Digits are taken in pairs from the left and a single one left over counts as a value of its
    // own: "414" gives 41 and 4.
    EXPECT_EQ(KelvoComm::asciiHexToBin(u"414"), QString::fromLatin1("A\x04"));
    // The pair "zz" is no hex number and yields a zero byte instead of being skipped. The expected
    // text needs its explicit length of 2 because it begins with that zero, and the literal is
    // split because the A would otherwise be read as part of the hex escape.
    EXPECT_EQ(KelvoComm::asciiHexToBin(u"zz41"), QString::fromLatin1("\x00"
                                                                     "A",
                                                                     2));

    EXPECT_EQ(KelvoComm::errorText(1004), "Framing Error (1004)");
    EXPECT_EQ(KelvoComm::errorText(1011), "Unexpected error retrieving DCB] (1011)");
    // A code without a text still shows its number, after an empty text and a space.
    EXPECT_EQ(KelvoComm::errorText(77), " (77)");
}

TEST(KelvoCommMembers, NewInstanceAndStoredProperties)
{
    KelvoComm comm;
    EXPECT_EQ(comm.angezeigterName(), "Kelvo Control");
    EXPECT_EQ(comm.lastServerState(), -1);
    // A new control stores exactly the defaults of KelvoStoredProperties, so nothing counts as
    // changed until a setter is called.
    EXPECT_EQ(comm.WriteProperties(), KelvoStoredProperties());
    EXPECT_TRUE(comm.changedProperties().isEmpty());
    EXPECT_EQ(comm.txDST(), 0x21);
    EXPECT_EQ(comm.txSRC(), 0x11);
    EXPECT_EQ(comm.txCMD(), 2);
    EXPECT_FALSE(comm.TimerUSB().isActive());
    EXPECT_FALSE(comm.TimerMsgCount().isActive());
    EXPECT_FALSE(comm.ServerMode());
    EXPECT_EQ(comm.LocalPort(), 11111);

    comm.setTxDST(5);
    comm.setCommPort(3);
    comm.setTxADR(9); // not a stored property
    // The set holds the names of the stored properties, which can differ from the setter names:
    // setTxDST() marks "kelvoDST".
    EXPECT_EQ(comm.changedProperties(), (QSet<QString>{"kelvoDST", "CommPort"}));
    KelvoStoredProperties stored = comm.WriteProperties();
    EXPECT_EQ(stored.kelvoDST, 5);
    EXPECT_EQ(stored.CommPort, 3);

    KelvoComm loaded;
    stored.Settings = "19200,n,8,1";
    loaded.ReadProperties(stored);
    EXPECT_EQ(loaded.settings(), "19200,n,8,1");
    EXPECT_EQ(loaded.txDST(), 5);
    // Loading sets values without marking them as changed; otherwise a control just loaded would
    // seem to need saving.
    EXPECT_TRUE(loaded.changedProperties().isEmpty());

    QString shownText, shownTitle;
    KelvoComm::Services s;
    // The presenter takes the place of the message box, so About() hands over its text and title
    // and does not wait for a user.
    s.presenter = [&](const QString &text, const QString &title, int) {
        shownText = text;
        shownTitle = title;
        return 1;
    };
    loaded.setServices(s);
    loaded.About();
    EXPECT_EQ(shownTitle, "Kelvo Control");
    EXPECT_TRUE(shownText.startsWith("Kelvo Control , Version 1.00\r\n"));
}

TEST(KelvoCommLink, EventsOfTheTransport)
{
    KelvoComm comm;
    FakeLink link(ConnectionSerial);
    comm.setLink(&link);
    comm.setConnectionType(1);
    QList<int> errors, status;
    QList<QByteArray> forwarded;
    QObject::connect(&comm, &KelvoComm::errorDetected, [&](int e) { errors.append(e); });
    QObject::connect(&comm, &KelvoComm::PortStatusChanged, [&](int t) { status.append(t); });
    QObject::connect(&comm, &KelvoComm::transportBytesReceived,
                     [&](const QByteArray &b) { forwarded.append(b); });
    int messages = 0;
    QObject::connect(&comm, &KelvoComm::MessageReceived, [&](int) { ++messages; });

    // The frame is split across two chunks. It gives one message, while transportBytesReceived
    // passes on each chunk as it came.
    link.arrive(hex("FB 11 21 02 00 01"));
    link.arrive(hex("02 21 CF FE"));
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(forwarded.size(), 2);

    // Line errors are raised as the link reports them; the serial link keeps
    // "Data Lost" quiet while its port opens (its own tests).
    emit link.lineError(KelvoComm::ErrFraming);
    emit link.lineError(KelvoComm::ErrDataLost);
    EXPECT_EQ(errors, (QList<int>{1004, 1006}));
    // Without transports there is no port state to change.
    comm.setBNoDataLostWarning(true);
    EXPECT_FALSE(comm.bNoDataLostWarning());

    emit link.connectionTypeChanged(2);
    EXPECT_EQ(comm.connectionType(), 2);
    emit link.closedByPeer();
    EXPECT_EQ(comm.connectionType(), 0);
    // One status entry only: the change to type 2 raised no port status, the close by the peer
    // raised 0.
    EXPECT_EQ(status, QList<int>{0});

    // A link that is no longer set is not listened to.
    comm.setLink(nullptr);
    link.arrive(hex("FB 11 21 02 00 01 02 21 CF FE"));
    EXPECT_EQ(messages, 1);
}

// Starting and stopping the USB timer also moves the connection type: start sets 4, stop closes
// the link and sets 0. The message count timer leaves the connection alone and only drives the
// numbering's timeouts.
TEST(KelvoCommLink, TimersPollTheLinkAndDriveNumbering)
{
    FakeNumbering numbering;
    KelvoComm comm;
    comm.setServices({.numbering = &numbering, .presenter = {}});
    FakeLink link(ConnectionUsb);
    comm.setLink(&link);

    comm.TimerUsbStart(5);
    EXPECT_EQ(comm.connectionType(), 4);
    EXPECT_EQ(comm.TimerUSB().interval(), 5);
    comm.TimerMsgCountStart(5);
    EXPECT_TRUE(waitUntil([&] { return link.polls >= 2 && numbering.timeouts >= 2; }, 2000) ==
                WaitResult::Satisfied);
    comm.TimerMsgCountStop();
    EXPECT_FALSE(comm.TimerMsgCount().isActive());

    comm.TimerUsbStop();
    EXPECT_FALSE(comm.TimerUSB().isActive());
    EXPECT_EQ(link.closes, 1);
    EXPECT_EQ(comm.connectionType(), 0);
    comm.TimerMsgCountStart();
    // The interval used when none is given; the 5 ms from the earlier start are not kept.
    EXPECT_EQ(comm.TimerMsgCount().interval(), 100);

    // A zero interval is a stopped timer, not one that fires on every pass
    // of the event loop.
    const int timeouts = numbering.timeouts;
    const int polls = link.polls;
    comm.TimerMsgCountStart(0);
    comm.TimerUsbStart(0);
    EXPECT_FALSE(comm.TimerMsgCount().isActive());
    EXPECT_FALSE(comm.TimerUSB().isActive());
    // Even with a zero interval the start still selects the USB connection type; only the polling
    // stays off.
    EXPECT_EQ(comm.connectionType(), 4);
    // Runs the event loop for a while, so that a timer wrongly left running would show up in the
    // counters.
    waitFor(20);
    EXPECT_EQ(numbering.timeouts, timeouts);
    EXPECT_EQ(link.polls, polls);
}
