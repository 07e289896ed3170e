#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

struct LongRangeStatusRecord;

// The main window's small "reader status" panel of the long-range HF reader
// (0x2026), as data: the value labels with their alarm state, the error text
// and picture, and the clear timer. The window shows what it holds and runs
// the timer; each status reply updates it.
class ReaderStatusPanel
{
public:
    // The values are emptied this long after a status reply.
    static constexpr int ClearAfterMs = 2000;
    static constexpr qint32 PanelDeviceType = 0x2026;
    // Flags that show "RF-ERROR" (all but 0x40), and those that mark the
    // power, the temperature and the noise.
    static constexpr int ErrorFlags = 0xBF;
    static constexpr int PowerFlags = 0x1D;
    static constexpr int TemperatureFlags = 0xA0;
    static constexpr int NoiseFlag = 0x02;
    // Label1(5) once a status has come.
    static inline const QString NoiseCaption = QStringLiteral("max-min");

    // A value label: bold red when `alarm`, else plain green.
    struct Value
    {
        QString text;
        bool alarm = false;
    };

    Value power;       // Label1(1)
    Value temperature; // Label1(2)
    Value noise;       // Label1(4)
    // Label1(5): "max-min", bold with the noise alarm.
    QString noiseCaption;
    bool noiseCaptionBold = false;
    // Label1(6) and imgStatus: "RF-ERROR" and the error picture, else empty
    // and the good picture.
    QString errorText;
    bool errorPicture = false;
    // TimerReaderStatusAnzeige.
    bool timerEnabled = false;

    // Called after each change, so the window redraws.
    std::function<void()> changed;

    // A status reply came: the panel shows it for `deviceType` 0x2026, and
    // the clear timer starts in every case.
    void showStatus(const LongRangeStatusRecord &record, qint32 deviceType);
    // The timer's tick: it stops and the values are emptied.
    void timerTick();
    // Empties the value labels (also the status request and the enabling
    // rules do).
    void clearReaderStatus();

private:
    void notify();
};
