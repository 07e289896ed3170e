#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <span>

class AutoLog;
struct LongRangeStatusRecord;
struct ZubMeasurementRecord;

// The noise monitor without widgets: the choices of its boxes, the sample
// ring of the last 40 samples and the chart slots that show it, the value
// and label texts with their alarm colours, and the noise-log line.
//
// Slot s of the chart shows ring index (next index + s) mod 40: slot 39 at
// the right holds the newest sample, slot 0 the oldest.
class NoiseMonitorModel
{
public:
    static constexpr int Slots = 40;

    enum DisplayMode : qint16 { ModeMaximum = 0, ModeAverage = 1, ModeMinimum = 2, ModeMaxMin = 3 };

    struct Choice
    {
        const char *text;
        int data;
    };
    // The interval box (ms), the limit box (mV) and the mode box, in their
    // list order.
    static std::span<const Choice> intervals();
    static std::span<const Choice> limits();
    static QStringList modeTexts();

    // [NoiseMonitor] keys and their defaults (list indexes).
    static constexpr char Section[] = "NoiseMonitor";
    static constexpr int DefaultDisplay = ModeMaxMin;
    static constexpr int DefaultInterval = 0; // 500 ms
    static constexpr int DefaultLimit = 3;    // 1000 mV
    // The maximum held after opening, before a reader reports one.
    static constexpr qint16 PresetMaximum = 2000;
    // The device groups.
    static constexpr qint32 LongRangeDeviceType = 0x2026;
    // UHF readers report noise from this firmware on.
    static constexpr qint32 UhfNoiseFirmware = 0x111;

    // A stored list index outside the list (or negative) selects the first.
    static int indexOrFirst(int index, int count);
    // The chart frame's caption for a display mode.
    static QString frameCaption(int mode);

    enum class Group { LongRange, Uhf, Other };
    static Group group(qint32 deviceType);

    // Where a sample comes from: the device and both records.
    struct Sources
    {
        qint32 deviceType = 0;
        qint32 firmwareVersion = 0;
        const LongRangeStatusRecord *longRange = nullptr;
        const ZubMeasurementRecord *measurement = nullptr;
    };

    struct Flags
    {
        bool errorWithNoise = false;
        bool errorWithoutNoise = false;
        bool temperatureAlarm = false;
    };
    static Flags flags(const Sources &sources);

    explicit NoiseMonitorModel(const QLocale &locale = QLocale::system());

    // Both arrays zero, the next index 0, the maximum preset, minimum and
    // average 0, the labels empty.
    void reset();
    // A new display mode empties the history.
    void setDisplayMode(int mode);
    int displayMode() const { return m_displayMode; }
    void setLimit(int millivolts) { m_limit = qint16(millivolts); }
    qint16 limit() const { return m_limit; }

    // Takes one sample from the source of the current device type into the
    // ring and the labels; returns the value written.
    qint16 takeSample(const Sources &sources);

    int nextIndex() const { return m_next; }
    qint16 ringValue(int index) const { return m_ring[std::size_t(index)]; }
    int ringIndexOfSlot(int slot) const { return (m_next + slot) % Slots; }
    qint16 slotValue(int slot) const { return ringValue(ringIndexOfSlot(slot)); }

    // Redrawing a slot: the height its bar had (to erase it) and the height
    // it gets; the slot then counts as drawn at the new height.
    struct Bar
    {
        qint16 erase = 0;
        qint16 height = 0;
    };
    Bar redrawSlot(int slot);
    qint16 shownHeight(int slot) const { return m_shown[std::size_t(slot)]; }

    // The noise-log line through the log's writer: the numbers of the record
    // the writer takes for this device type, then the diagnostic text.
    // Returns the file's new length (0: nothing written).
    qint32 writeLog(AutoLog &log, const Sources &sources) const;
    static QString logCaption(qint32 length, const QString &path);

    // DiagString: a comma and the reply's data.
    QString diagString;

    // The latest values and what the labels show.
    qint16 maximum = PresetMaximum;
    qint16 minimum = 0;
    qint16 average = 0;
    QString sampleText;      // lblSample
    QString powerText;       // lblPower
    QString temperatureText; // lblTemp
    QString flagText;        // lblText
    Flags currentFlags;

    // lblWert(0) to (3): maximum, average, minimum, maximum minus minimum.
    QString valueText(int index) const;

private:
    QLocale m_locale;
    qint16 m_displayMode = ModeMaxMin;
    qint16 m_limit = 1000;
    std::array<qint16, Slots> m_ring{};
    std::array<qint16, Slots> m_shown{};
    int m_next = 0;
};
