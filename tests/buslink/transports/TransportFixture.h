#pragma once

#include "ComPortMap.h"
#include "KelvoComm.h"
#include "KelvoConnectionState.h"
#include "KelvoTransportHost.h"
#include "KelvoTransports.h"
#include "SerialLink.h"
#include "SteppingClock.h"
#include "TestSupport.h"
#include "modTcpSettings.h"

#include <QList>
#include <QString>

#include <vector>

// A message box the code under test showed.
struct ShownBox
{
    QString text;
    QString title;
    int style = 0;
};

// Records boxes instead of showing them.
struct BoxRecorder
{
    std::vector<ShownBox> boxes;

    MsgBox::Presenter presenter()
    {
        return [this](const QString &text, const QString &title, int style) {
            boxes.push_back({text, title, style});
            return MsgBox::Ok;
        };
    }
};

// The main window as the transports see it: the connection flag and the
// port toggle, the caption and the reply clock.
class FakeHost : public KelvoTransportHost, public KelvoConnectionState
{
public:
    KelvoTransports *transports = nullptr;
    bool open = false;
    int toggles = 0;
    int labelCleared = 0;
    int portShown = 0;
    int uhrStarts = 0;
    QStringList captions;

    bool connectionOpen() const override { return open; }
    void toggleComPort() override
    {
        ++toggles;
        if (transports)
            transports->setPortOpen(!transports->PortOpen());
        open = transports && transports->PortOpen();
    }
    void clearPortLabel() override { ++labelCleared; }
    void showPort() override { ++portShown; }
    void startUhr(bool) override { ++uhrStarts; }
    void setCaption(const QString &caption) override { captions.append(caption); }
};

// A serial link whose writes can be made slow (a blocked handshake): each
// write moves the link's stepped clock on by the delay.
class SlowSerialLink : public SerialLink
{
public:
    using SerialLink::SerialLink;
    int writeDelayMs = 0;
    SteppingClock *clock = nullptr;

protected:
    bool writeToPort(const QByteArray &bytes) override
    {
        if (writeDelayMs > 0 && clock)
            clock->advance(writeDelayMs);
        return SerialLink::writeToPort(bytes);
    }
};

// The transports with the slow serial link in place of the built-in one.
class TestTransports : public KelvoTransports
{
public:
    explicit TestTransports(KelvoComm &control)
        : KelvoTransports(control)
        , slowSerial(control)
    {
        useSerialLink(&slowSerial);
    }

    SlowSerialLink slowSerial;
};

// A bus control with its transports, host, settings and box recorder wired as
// the main window wires them.
struct BusRig
{
    BusRig()
    {
        KelvoComm::Services services;
        services.connection = &host;
        services.presenter = boxes.presenter();
        control.setServices(services);
        transports.setHost(&host);
        transports.setTcpSettings(&tcpSettings);
        transports.setPortMap(&portMap);
        transports.slowSerial.setPortMap(&portMap);
        host.transports = &transports;
    }

    // Counts of the control's events.
    struct Events
    {
        QList<int> messages;
        QList<int> commands;
        QList<QByteArray> bytesSent;
        QList<int> portStatus;
        QList<int> errors;
    };

    void recordEvents()
    {
        QObject::connect(&control, &KelvoComm::MessageReceived,
                         [this](int msg) { events.messages.append(msg); });
        QObject::connect(&control, &KelvoComm::CommandReceived,
                         [this](int msg) { events.commands.append(msg); });
        QObject::connect(&control, &KelvoComm::BytesSent,
                         [this](const QByteArray &b) { events.bytesSent.append(b); });
        QObject::connect(&control, &KelvoComm::PortStatusChanged,
                         [this](int type) { events.portStatus.append(type); });
        QObject::connect(&control, &KelvoComm::errorDetected,
                         [this](int e) { events.errors.append(e); });
    }

    // A version request (command 2, no data) to `address`.
    bool sendVersionRequest(int address)
    {
        control.setTxDST(address);
        control.setTxCMD(2);
        control.msgBufferTx().Clear();
        return control.sendMessageBuffer();
    }

    // Stands still unless a test moves it; the control uses it only where a
    // test hands it over.
    SteppingClock clock{0};
    BoxRecorder boxes;
    FakeHost host;
    modTcpSettings tcpSettings;
    // The COM numbers the serial link opens; a test maps its own.
    ComPortMap portMap{testsupport::freshDir(QStringLiteral("transports")) +
                       QStringLiteral("/comports.ini")};
    KelvoComm control;
    TestTransports transports{control};
    Events events;
};
