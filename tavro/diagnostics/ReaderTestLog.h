#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

struct ZubMeasurementRecord;

// The reader test's results without its window: the list lines (at most
// 1001, the oldest dropped) and the records of every measurement since the
// last clear, which the log entry writes.
class ReaderTestLog
{
public:
    // The list drops its first line before adding when it holds more.
    static constexpr int ListLimit = 1000;

    struct Record
    {
        quint8 powerSetting = 0;
        quint32 successfulScans = 0;
    };

    const QStringList &lines() const { return m_lines; }
    const QList<Record> &records() const { return m_records; }

    // A line at the end of the list.
    void addItem(const QString &text);
    // A measurement: its record and its line.
    void addMeasurement(const ZubMeasurementRecord &record);
    // F7: the list only.
    void clearList() { m_lines.clear(); }
    // "Clear Window": the list and the records.
    void clear();

    // The log entry: the date line, the comment (when there is one), the
    // last serial number, then "power\tscans" per record, lines ending CR LF.
    QString logEntry(const QString &dateTime, const QString &comment,
                     const QString &lastSerialNumber) const;
    // The notice after writing: "n record(s) written to : " CR LF CR LF path.
    QString successText(const QString &path) const;

private:
    QStringList m_lines;
    QList<Record> m_records;
};
