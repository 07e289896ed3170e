/*
 * Collects reader test results twice: as display lines and as records for the log file.
 * addMeasurement() feeds both, logEntry() and successText() read the records alone. The line limit
 * does not apply to the records, so a dropped line still reaches the log.
 */
#include "ReaderTestLog.h"

#include "ZubMeasurementRecord.h"

void ReaderTestLog::addItem(const QString &text)
{
    if (m_lines.size() > ListLimit)
        m_lines.removeFirst();
    m_lines.append(text);
}

void ReaderTestLog::addMeasurement(const ZubMeasurementRecord &record)
{
    // successfulScans keeps its earlier value when the latest message had no scan count, so that
    // value is recorded again.
    m_records.append({record.powerSetting, record.successfulScans});
    addItem(QStringLiteral("power setting:") + QString::number(record.powerSetting) + u'\t' +
            QStringLiteral("current power:") + QString::number(record.currentPower) + u'\t' +
            QStringLiteral("succesful scans:") + QString::number(record.successfulScans));
}

void ReaderTestLog::clear()
{
    m_lines.clear();
    m_records.clear();
}

QString ReaderTestLog::logEntry(const QString &dateTime, const QString &comment,
                                const QString &lastSerialNumber) const
{
    const QString crlf = QStringLiteral("\r\n");
    QString entry = dateTime + crlf;
    if (!comment.isEmpty())
        entry += comment + crlf;
    // Unlike the comment, the serial number line is written even when empty.
    entry += lastSerialNumber + crlf;
    for (const Record &r : m_records)
        entry +=
            QString::number(r.powerSetting) + u'\t' + QString::number(r.successfulScans) + crlf;
    return entry;
}

QString ReaderTestLog::successText(const QString &path) const
{
    return QString::number(m_records.size()) + QStringLiteral(" record(s) written to : \r\n\r\n") +
           path;
}
