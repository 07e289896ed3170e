#pragma once

#include <QLocale>
#include <QtGlobal>

class DiagnosticsText;
struct LongRangeStatusRecord;
struct ZubMeasurementRecord;

// The reports of the reader status window that are not a reader module's
// status: the UHF measurement record and the long-range HF reader's header.
namespace DiagnosticsReports {

inline constexpr char UnknownMessage[] = "Unknown status/diagnostics message received";
inline constexpr qint32 LongRangeDeviceType = 0x2026;

// The measurement record of a known length.
void measurement(DiagnosticsText &text, const ZubMeasurementRecord &record);
// The long-range header; empty for any device type but 0x2026.
void longRange(DiagnosticsText &text, const LongRangeStatusRecord &record, qint32 deviceType,
               const QLocale &locale = QLocale::system());

} // namespace DiagnosticsReports
