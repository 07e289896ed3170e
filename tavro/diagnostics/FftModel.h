#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>

class CIniFile;

// The spectrum a UHF reader's measurement application computes: 256 points,
// read in blocks of 16 over bus command 16, and the way the window draws
// them (linear or in decibels, with the peak).
class FftModel
{
public:
    static constexpr int Points = 256;
    static constexpr int ValuesPerBlock = 16;
    static constexpr int BlockHeaderBytes = 6;
    static constexpr quint8 StartSampling = 0x02;
    static constexpr quint8 ReadBlock = 0x04;
    static constexpr quint8 SubCommandTag = 0xF0;
    static constexpr int SampleCount = 512;
    // The measurement application's device type.
    static constexpr qint32 MeasurementType = 8268;
    // The top of the linear scale.
    static constexpr int LinearTop = 65535;

    // INI section [FFT] and its keys.
    static constexpr char Section[] = "FFT";
    static constexpr char KeyChannel[] = "ChannelNo";
    static constexpr char KeySampleRate[] = "SampleRate";
    static constexpr char KeyStyle[] = "Style";
    static constexpr char KeyHCursor[] = "HCursor";
    static constexpr char KeyVCursor[] = "VCursor";
    static constexpr char KeyShowPeak[] = "ShowPeak";
    static constexpr char KeyDb[] = "db";
    static constexpr char KeyHideMonitor[] = "HideMonitor";

    enum Style { Lines = 0, Dots = 1, Bars = 2, Bubbles = 3 };

    // The stored channel: 1 to 3 are taken, anything else becomes 1.
    static quint8 storedChannel(qint32 value);
    // The stored rate: 520, 1040 and 2080 are taken, anything else 1040.
    static qint32 storedSampleRate(qint32 value);
    // The stored style text: its leading number limited to 0..3 (a text
    // without one is 0).
    static int storedStyle(const QString &text);

    // Request data.
    static QByteArray startRequest(qint32 sampleRateKhz, quint8 channel);
    static QByteArray blockRequest(int block);
    static bool isStartReply(const QByteArray &data);
    static bool isBlockReply(const QByteArray &data);

    // kHz per point: the sample rate / 256 / 2.
    void setAbtastRate(float khz) { m_khzPerPoint = khz / Points / 2; }
    float khzPerPoint() const { return m_khzPerPoint; }

    // Point i (1 to 256); 0 outside. Setting outside 1 to 256 is ignored.
    qint32 fftPunkt(int index) const;
    void setFftPunkt(int index, qint32 value);
    void clear() { m_points.fill(0); }

    // Stores an accepted block n's sixteen values (the square root of each
    // value's magnitude, rounded) and returns the block count it announces.
    int storeBlock(int block, const QByteArray &data);

    // The drawn value of point i: the point, or 10·log10 of it in decibels
    // (0 for 0).
    double drawnValue(int index, bool db) const;
    // The peak of indexes 2 to 256 (the last of equal values); index -1 when
    // there is none.
    struct Peak
    {
        qint32 value = -1;
        int index = -1;
    };
    Peak peak(bool db) const;
    // The frequency text of point index: "(index - 1) × kHz per point" as a
    // whole number and " kHz".
    QString frequencyText(double index) const;

private:
    std::array<qint32, Points + 1> m_points{};
    float m_khzPerPoint = 0;
};

// One spectrum read-out and the start into the measurement application,
// over the reader's bus through the hooks the program gives.
class FftMeasurement
{
public:
    struct Bus
    {
        // Bus command and data.
        std::function<void(int, const QByteArray &)> send;
        // SendWait::waitReplyMatch: 0 matched, negative otherwise.
        std::function<int(double, int, int)> waitReplyMatch;
        // The data of the reply just received.
        std::function<QByteArray()> replyData;
        // Version request and wait: 0 when the version reply came.
        std::function<int(double)> versionAndWait;
        std::function<qint32()> deviceType;
        std::function<void()> clearCancel;
    };

    static constexpr int CmdReset = 1;
    static constexpr int CmdSpectrum = 16;
    static constexpr int BootLoaderActive = 52;
    static constexpr int Tries = 8;
    static constexpr double ReplySeconds = 1.0;
    static constexpr double VersionSeconds = 0.5;

    explicit FftMeasurement(Bus bus)
        : m_bus(std::move(bus))
    {}

    // Restart into the boot loader, then into the measurement application:
    // true when the reader now reports the measurement type.
    bool start();
    // One measurement into the model: true when the window should redraw.
    // A call while one is still waiting returns false at once.
    bool readFftBlocks(FftModel &model, qint32 sampleRateKhz, quint8 channel);
    bool busy() const { return m_busy; }
    // fftBlockCount: the count the last accepted block announced.
    int blockCount() const { return m_blockCount; }

private:
    bool readBlock(FftModel &model, int block);

    Bus m_bus;
    int m_blockCount = 0;
    bool m_busy = false;
};
