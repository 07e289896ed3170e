#include "NoiseMonitorModel.h"

#include "AutoLog.h"
#include "ConfigReplies.h"
#include "LongRangeStatusRecord.h"
#include "ZubMeasurementRecord.h"
#include "modDevProps.h"

#include <algorithm>

namespace {

constexpr NoiseMonitorModel::Choice Intervals[] = {
    {"500 ms", 500}, {"1 s", 1000},   {"2 s", 2000},   {"5 s", 5000},
    {"10 s", 10000}, {"20 s", 20000}, {"30 s", 30000},
};

constexpr NoiseMonitorModel::Choice Limits[] = {
    {"4000 mV", 4000}, {"3000 mV", 3000}, {"2000 mV", 2000}, {"1000 mV", 1000},
    {"500 mV", 500},   {"300 mV", 300},   {"200 mV", 200},   {"100 mV", 100},
};

// Long-range header flags of the three tests.
constexpr int LongRangeErrorWithNoise = 0x1F;
constexpr int LongRangeErrorWithoutNoise = 0x1D;
constexpr int LongRangeTemperature = 0xA0;

qint16 toShort(int value)
{
    return qint16(std::clamp(value, -32768, 32767));
}

} // namespace

std::span<const NoiseMonitorModel::Choice> NoiseMonitorModel::intervals()
{
    return Intervals;
}

std::span<const NoiseMonitorModel::Choice> NoiseMonitorModel::limits()
{
    return Limits;
}

QStringList NoiseMonitorModel::modeTexts()
{
    return {QStringLiteral("Maximum"), QStringLiteral("Average"), QStringLiteral("Minimum"),
            QStringLiteral("Max-Min")};
}

int NoiseMonitorModel::indexOrFirst(int index, int count)
{
    return index < 0 || index >= count ? 0 : index;
}

QString NoiseMonitorModel::frameCaption(int mode)
{
    switch (mode) {
    case ModeAverage:
        return QStringLiteral("Average");
    case ModeMinimum:
        return QStringLiteral("Minimum");
    case ModeMaxMin:
        return QStringLiteral("Max - Min");
    default:
        return QStringLiteral("Maximum");
    }
}

NoiseMonitorModel::Group NoiseMonitorModel::group(qint32 deviceType)
{
    if (deviceType == LongRangeDeviceType)
        return Group::LongRange;
    if (modDevProps::inSet(modDevProps::uhfFamilySet(), deviceType))
        return Group::Uhf;
    return Group::Other;
}

NoiseMonitorModel::Flags NoiseMonitorModel::flags(const Sources &s)
{
    Flags f;
    switch (group(s.deviceType)) {
    case Group::LongRange:
        if (s.longRange) {
            f.errorWithNoise = (s.longRange->flags & LongRangeErrorWithNoise) != 0;
            f.errorWithoutNoise = (s.longRange->flags & LongRangeErrorWithoutNoise) != 0;
            f.temperatureAlarm = (s.longRange->flags & LongRangeTemperature) != 0;
        }
        break;
    case Group::Uhf:
        if (s.measurement) {
            f.errorWithNoise = s.measurement->zubStatusAlarm();
            f.errorWithoutNoise = s.measurement->zubStatusAlarm();
            f.temperatureAlarm = s.measurement->temperatureAlarm();
        }
        break;
    case Group::Other:
        break;
    }
    return f;
}

NoiseMonitorModel::NoiseMonitorModel(const QLocale &locale)
    : m_locale(locale)
{}

void NoiseMonitorModel::reset()
{
    m_ring.fill(0);
    m_shown.fill(0);
    m_next = 0;
    maximum = PresetMaximum;
    minimum = 0;
    average = 0;
    sampleText.clear();
}

void NoiseMonitorModel::setDisplayMode(int mode)
{
    m_displayMode = qint16(mode);
    m_ring.fill(0);
    m_shown.fill(0);
}

qint16 NoiseMonitorModel::takeSample(const Sources &s)
{
    currentFlags = flags(s);
    const QString degrees = QStringLiteral("\u00B0C");
    switch (group(s.deviceType)) {
    case Group::LongRange:
        if (const LongRangeStatusRecord *r = s.longRange) {
            minimum = qint16(r->minNoise);
            average = qint16(r->avgNoise);
            maximum = qint16(r->maxNoise);
            powerText = m_locale.toString(r->power / 10.0, 'g', 12) + QLatin1Char('W');
            temperatureText = QString::number(r->temperature) + degrees;
            flagText = ConfigReplies::rfDiagText(r->flags);
        }
        break;
    case Group::Uhf:
        if (const ZubMeasurementRecord *m = s.measurement;
            m && s.firmwareVersion >= UhfNoiseFirmware) {
            minimum = m->noiseMin;
            average = m->noiseAvg;
            maximum = m->noiseMax;
            powerText = QString::number(m->currentPower);
            temperatureText = QString::number(m->temperature) + degrees;
        }
        break;
    case Group::Other:
        break;
    }
    qint16 value = maximum;
    switch (m_displayMode) {
    case ModeAverage:
        value = average;
        break;
    case ModeMinimum:
        value = minimum;
        break;
    case ModeMaxMin:
        value = toShort(int(maximum) - int(minimum));
        break;
    default:
        break;
    }
    m_ring[std::size_t(m_next)] = value;
    sampleText = QString::number(value);
    m_next = (m_next + 1) % Slots;
    return value;
}

QString NoiseMonitorModel::valueText(int index) const
{
    switch (index) {
    case 0:
        return QString::number(maximum);
    case 1:
        return QString::number(average);
    case 2:
        return QString::number(minimum);
    default:
        return QString::number(int(maximum) - int(minimum));
    }
}

NoiseMonitorModel::Bar NoiseMonitorModel::redrawSlot(int slot)
{
    Bar bar;
    bar.erase = m_shown[std::size_t(slot)];
    bar.height = slotValue(slot);
    m_shown[std::size_t(slot)] = bar.height;
    return bar;
}

qint32 NoiseMonitorModel::writeLog(AutoLog &log, const Sources &s) const
{
    int mn = 0, av = 0, mx = 0;
    if (AutoLog::noiseFromUhfStatus(quint32(s.deviceType))) {
        if (s.measurement) {
            mn = s.measurement->noiseMin;
            av = s.measurement->noiseAvg;
            mx = s.measurement->noiseMax;
        }
    } else if (s.longRange) {
        mn = s.longRange->minNoise;
        av = s.longRange->avgNoise;
        mx = s.longRange->maxNoise;
    }
    return log.logNoiseLine(mn, av, mx, diagString);
}

QString NoiseMonitorModel::logCaption(qint32 length, const QString &path)
{
    return QStringLiteral("log : ") + QString::number(length) + QStringLiteral(" bytes in ") + path;
}
