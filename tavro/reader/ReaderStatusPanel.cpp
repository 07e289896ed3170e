/*
 * Turns a status record into label texts and alarm marks, then has the window redraw through the
 * changed callback. Each status reply sets timerEnabled; the later tick resets it and blanks the
 * three values. Alarm marks, noise caption and error display outlast that tick.
 */
#include "ReaderStatusPanel.h"

#include "LongRangeStatusRecord.h"

#include <QLocale>

void ReaderStatusPanel::notify()
{
    if (changed)
        changed();
}

void ReaderStatusPanel::showStatus(const LongRangeStatusRecord &record, qint32 deviceType)
{
    if (deviceType == PanelDeviceType) {
        const bool error = (record.flags & ErrorFlags) != 0;
        errorText = error ? QStringLiteral("RF-ERROR") : QString();
        errorPicture = error;
        // With the RF stage down the values keep what they showed.
        if (!(record.status & LongRangeStatusRecord::StatusRfStageDown)) {
            // The record holds tenths of a watt: 305 becomes 30.5, written with the system
            // locale's decimal sign.
            power.text = QLocale::system().toString(record.power / 10.0) + QLatin1Char('W');
            power.alarm = (record.flags & PowerFlags) != 0;
            temperature.text = QString::number(record.temperature) + QStringLiteral("\u00B0C");
            temperature.alarm = (record.flags & TemperatureFlags) != 0;
            noise.text = QString::number(int(record.maxNoise) - int(record.minNoise));
            noise.alarm = (record.flags & NoiseFlag) != 0;
            noiseCaptionBold = noise.alarm;
            noiseCaption = NoiseCaption;
        }
    }
    timerEnabled = true;
    notify();
}

void ReaderStatusPanel::timerTick()
{
    // Reset before the clearing, whose notify then already shows the window a stopped timer.
    timerEnabled = false;
    clearReaderStatus();
}

void ReaderStatusPanel::clearReaderStatus()
{
    power.text.clear();
    temperature.text.clear();
    noise.text.clear();
    notify();
}
