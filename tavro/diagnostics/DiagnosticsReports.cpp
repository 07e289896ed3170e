#include "DiagnosticsReports.h"

#include "DiagnosticsText.h"
#include "LongRangeStatusRecord.h"
#include "ZubMeasurementRecord.h"

namespace DiagnosticsReports {

namespace {

struct FlagText
{
    int bit;
    const char *text;
};

constexpr FlagText MeasurementFlags[] = {
    {0x01, "Selftest failed"},      {0x02, "EEProm failure"},
    {0x04, "Poti failure"},         {0x08, "Temp. sensor failure"},
    {0x10, "Temperature too high"}, {0x20, "no free channel found during LBT"},
    {0x40, "Synth lock failure"},
};

constexpr FlagText LongRangeFlags[] = {
    {0x01, "RF hardware\tFAILURE"},
    {0x02, "Noise level\tTOO NOISY"},
    {0x10, "RF power calibration error"},
    {0x04, "Impedance << 50"},
    {0x08, "Impedance >> 50"},
    {0x20, "Temperature warning"},
    {0x80, "Temperature alarm"},
};

const QString Degrees = QStringLiteral("\u00B0C");

} // namespace

void measurement(DiagnosticsText &text, const ZubMeasurementRecord &r)
{
    text.clear();
    text.setTabStops(5);
    text.append(QStringLiteral("Temp."));
    if (r.extended)
        text.append(QStringLiteral("\tAct. Channel.\tPref. Channel.\tLast Power\t"));
    text.appendLine(QString::number(r.temperature) + Degrees);
    if (r.extended) {
        text.appendTab(QString::number(r.activeChannel));
        text.appendTab(QString::number(r.preferredChannel));
        text.appendTab(QString::number(r.lastPower));
    }
    if (r.status & ZubMeasurementRecord::StatusConfigInvalid)
        text.appendLine(QStringLiteral("configuration invalid"), true);
    for (const FlagText &f : MeasurementFlags)
        if (r.errorFlags & f.bit)
            text.appendLine(QLatin1String(f.text), true);
}

void longRange(DiagnosticsText &text, const LongRangeStatusRecord &r, qint32 deviceType,
               const QLocale &locale)
{
    text.clear();
    if (deviceType != LongRangeDeviceType)
        return;
    if (r.status & LongRangeStatusRecord::StatusRfStageDown) {
        text.append(QStringLiteral("FATAL ERROR : RF-STAGE NOT WORKING"), true);
        return;
    }
    text.setTabStops(7);
    text.append(QStringLiteral("Errors/warnings :"));
    bool any = false;
    for (const FlagText &f : LongRangeFlags)
        if (r.flags & f.bit) {
            text.appendLine(QLatin1String(f.text));
            any = true;
        }
    if (!any)
        text.appendLine(QStringLiteral("none"));
    text.appendLine(QStringLiteral("Power"));
    for (const char *h : {"Mod.", "Temp.", "min noise", "avg", "max", "max-min"})
        text.appendTab(QLatin1String(h));
    const QString mv = QStringLiteral("mV");
    text.appendLine(locale.toString(r.power / 10.0, 'g', 12) + QLatin1Char('W'));
    text.appendTab(QString::number(r.modulation) + QLatin1Char('%'));
    text.appendTab(QString::number(r.temperature) + Degrees);
    text.appendTab(QString::number(r.minNoise) + mv);
    text.appendTab(QString::number(r.avgNoise) + mv);
    text.appendTab(QString::number(r.maxNoise) + mv);
    text.appendTab(QString::number(int(r.maxNoise) - int(r.minNoise)) + mv);
}

} // namespace DiagnosticsReports
