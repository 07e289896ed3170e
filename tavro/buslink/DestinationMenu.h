#pragma once

#include <QList>
#include <QString>

class CIniFile;

// The destination popup of the main window's destination label: the default
// destination ([Kelvo] "dst") first, then every further address stored under
// a [Kelvo] key whose name begins with "dst", each address once. The window
// shows one entry per element (caption) and keeps its address as the tag.
class DestinationMenu
{
public:
    static constexpr int kDefaultDst = 63;
    // The settings section of the bus link (destination, source, settings).
    static inline const QString kSection = QStringLiteral("Kelvo");

    struct Entry
    {
        QString caption; // the address as two or more hexadecimal digits
        QString tag;     // the address as decimal text
        bool checked = false;

        bool operator==(const Entry &) const = default;
    };

    // Builds the entries from the settings file; only the first starts
    // checked.
    void build(const CIniFile &ini);

    const QList<Entry> &entries() const { return m_entries; }
    // The address the entry at `index` stands for; -1 for no such entry.
    int address(int index) const;
    // Checks the entries whose tag equals `txDST`, unchecks the others (before
    // the popup opens).
    void markCurrent(int txDST);
    // The popup opens only when there is a choice.
    bool hasChoice() const { return m_entries.size() > 1; }

private:
    QList<Entry> m_entries;
};

// The routing panel's remote addresses: [RouterPanel] "FirstAddress" (33) up
// to "LastAddress" (36), each as hexadecimal text with the address as item
// data; none when the first is above the last.
struct RouterAddressList
{
    static constexpr int kDefaultFirst = 33;
    static constexpr int kDefaultLast = 36;

    struct Entry
    {
        QString text;
        int itemData = 0;
    };

    static QList<Entry> build(const CIniFile &ini);
};
