#pragma once

#include "CaptureSettings.h"
#include "CaptureSink.h"
#include "TagBoxEntry.h"

#include <QHash>
#include <QString>

#include <vector>

// The shared state of tag capture: the capture table (entry 0 unused, 1..n
// the listed tags in list order), the capture-active flag and the capture
// settings. Counting looks a serial number up through a hash of the table,
// so a read costs the same with 4 or 4,000 listed tags.
class modTagBoxes : public CaptureSink
{
public:
    modTagBoxes();

    // One listed tag as the control window's list holds it.
    struct ListedTag
    {
        QString serialNo;
        QString group; // text; its numeric prefix is the group number
        QString caption;
    };

    std::vector<TagBoxEntry> tagBoxTable;
    bool captureWindowOpen = false;
    CaptureSettings settings;

    // Replaces the table by one entry per listed tag, counters zero.
    void buildTable(const std::vector<ListedTag> &list);
    // Number of listed tags (the table without entry 0).
    int tagCount() const { return static_cast<int>(tagBoxTable.size()) - 1; }

    void countTagInBox(const QString &serial, quint8 status, quint8 source,
                       const QString &extraText) override;
    // The entry index of `serial` (exact match), 0 when not listed.
    int findTagBoxIndex(const QString &serial) const;
    void clearTagBoxCounts();
    // The reader number of a read: from the source address or from the
    // status byte (bits 5..3); 0 for an unknown reader.
    qint16 readerNumber(quint8 status, quint8 source) const;
    qint16 readerIndexOfAddress(quint8 address) const;
    QString tagBoxReaderLabel(int readerNo) const;

    static QString formatTileText(const QString &text);
    // The numeric prefix of a group text, 0 when there is none.
    static qint16 groupNumber(const QString &text);

    void setListener(TagReadListener *listener) { m_listener = listener; }

private:
    QHash<QString, int> m_index; // serial number -> first entry holding it
    TagReadListener *m_listener = nullptr;
};
