#pragma once

#include "MonitorBuffer.h"
#include "MonitorSettings.h"

#include <QByteArrayView>
#include <QObject>
#include <QRgb>
#include <QString>

#include <functional>

class KelvoComm;

// The writers of the monitor: bus bytes of the main link and of the
// auxiliary port, the ASCII protocol's characters and the status
// annotations at the end of a reply's line. One call per byte; they only
// change the buffer, the window renders it in batches.
class MonitorOutput : public QObject
{
    Q_OBJECT

public:
    static constexpr QRgb SentColour = 0xFF008080;     // 0, 128, 128
    static constexpr QRgb ReceivedColour = 0xFFFF0000; // 255, 0, 0
    static constexpr QRgb AuxColour = 0xFF0000FF;      // 0, 0, 255
    static constexpr QRgb StatusColour = 0xFF000000;   // 0, 0, 0
    static constexpr quint8 StopByte = 0xFE;

    struct Services
    {
        // The last reply time in whole milliseconds (0 when no clock ran).
        std::function<qint64()> lastReplyTimeMs;
        // The auxiliary port's time stamps are on.
        std::function<bool()> auxTimestamps;
        // Takes the stop reading of the auxiliary stopwatch.
        std::function<void()> auxHalt;
        // Milliseconds from the stopwatch's start to its last stop reading.
        std::function<double()> auxRunTimeMs;
    };

    MonitorOutput(MonitorBuffer &buffer, const MonitorSettings &settings,
                  QObject *parent = nullptr);
    void setServices(Services services) { m_services = std::move(services); }

    MonitorBuffer &buffer() { return m_buffer; }
    const MonitorSettings &settings() const { return m_settings; }

    void monitorEchoAscii(const QString &text, bool sent);
    void monitorAppendBusByte(quint8 b, bool sent, bool plainText);
    // A run of bytes in one colour, appended at once.
    void monitorAppendBusBytes(QByteArrayView bytes, bool sent, bool plainText);
    void monitorAppendAuxByte(quint8 b);
    void monitorAppendStatus(const QString &text, QRgb colour);
    void trimMonitorText();
    void clearWindow();

    // Feeds the main link's sent and received bytes into the monitor.
    void attachBus(KelvoComm &dc);
    // Feeds the auxiliary port's received bytes into the monitor.
    void attachAux(KelvoComm &aux);

signals:
    // The buffer changed; the window schedules a render.
    void changed();

private:
    void insert(const QString &text, QRgb colour);

    MonitorBuffer &m_buffer;
    const MonitorSettings &m_settings;
    Services m_services;
};
