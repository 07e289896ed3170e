#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class IniDocument;

// Settings in an INI file, addressed by section and key; every value passes as
// text or as a signed 32-bit number. The program's own settings file is one
// instance that the application owns and hands to whoever reads or writes a
// setting; files the operator saves (parameter files, presets, capture lists)
// get an instance of their own with their `Filename`.
//
// Each call looks at the file afresh and each change is written at once, so
// several instances (and other programs) on one file always agree. An
// instance keeps the document of the file it read last. A call looks at the
// file's identity (device, inode, size, modification and change times to the
// nanosecond) and reads it again only when that differs; while the file's
// times are too close to the moment it was read to tell a later write apart
// (see FileStamp), the bytes are read and compared instead. So a start that
// reads hundreds of settings reads the file once, and a loop over the keys of
// a long list does not parse the whole file once per key; an instance
// therefore belongs to one thread. Reading follows the Windows private-profile rules (see
// IniDocument): names compare without regard to case, a missing file reads as
// empty, values keep their text, and a change keeps the rest of the file as it
// was.
//
// Booleans have no member of their own: they are written with WriteNumber as
// -1 (true) or 0 (false) and read with GetNumber as true when not 0.
class CIniFile
{
public:
    // `Filename` is the program folder, the program name and ".ini".
    CIniFile();
    explicit CIniFile(const QString &fileName);
    // An instance on a file's bytes held in memory: it reads them as it
    // reads a file, and its changes edit them (no file is read or written).
    static CIniFile inMemory(QByteArrayView bytes);

    // Both name lists are numbered from 1: element 0 is an empty text, the
    // names follow in file order. An empty file or section gives element 0
    // alone.
    QStringList GetAllSectionNames() const;
    QStringList GetAllKeyNames(const QString &sectionName) const;

    // A section's keys (file order, each once) with their values, read in
    // one call: a list of thousands of entries loads in one pass instead of
    // one file read per key. Nothing for an empty `Filename`.
    using Entries = std::vector<std::pair<QString, QString>>;
    Entries GetSectionEntries(const QString &sectionName) const;
    // Replaces the section by one at the end of the file holding `entries`
    // in order (what DeleteSection and a WriteString per entry do), written
    // in one rewrite.
    void WriteSectionEntries(const QString &sectionName, const Entries &entries);

    // Several keys of one section in one write: each key in order gets its
    // value, or is deleted where it has none (what a WriteString or
    // DeleteKey per key does, without a file write per key). Nothing is
    // written when no key changes.
    using KeyChanges = std::vector<std::pair<QString, std::optional<QString>>>;
    void WriteKeys(const QString &sectionName, const KeyChanges &keys);

    void DeleteSection(const QString &sectionName);
    void DeleteKey(const QString &sectionName, const QString &KeyName);
    void WriteString(const QString &sectionName, const QString &KeyName, const QString &sString);
    // The value, or `defaultString` when the key is missing.
    QString GetString(const QString &sectionName, const QString &KeyName,
                      const QString &defaultString) const;
    // Written as decimal text ("-1" for -1).
    void WriteNumber(const QString &sectionName, const QString &KeyName, qint32 lValue);
    // The number, or `defaultValue` when the key is missing or empty. Decimal
    // or "0x" hexadecimal, with an optional sign, read up to the first
    // character that is no digit; a text that starts with no number gives 0.
    qint32 GetNumber(const QString &sectionName, const QString &KeyName, qint32 defaultValue) const;

    // The file as set: an absolute path, a path relative to the program
    // folder, or a bare file name, which resolves in the user's config folder
    // (as the Windows folder did). An empty `Filename` switches writes and
    // deletions off and makes GetString/GetNumber return their defaults.
    QString Filename() const { return m_filename; }
    void setFilename(const QString &vData) { m_filename = vData; }

    // The file the instance works on, after resolving `Filename`.
    QString resolvedPath() const;
    // Why the file cannot be read (too large, no permission, …); empty when
    // it can, or when it is missing (it reads as empty and is created on the
    // first change). While it cannot be read every value is its default and
    // no change is written.
    QString readError() const;

    // Reads a number the way GetNumber does (exposed for its table tests).
    static qint32 parseNumber(QStringView text);

private:
    template <typename Change>
    void change(Change &&edit);

    // The document of the file at `path`: the one read last while the file is
    // unchanged, else read now. An unreadable file gives an empty document,
    // or nothing with `forChange` set (such a file must not be overwritten).
    std::shared_ptr<const IniDocument> document(const QString &path, bool forChange) const;
    // Whether the file at `path` holds exactly the bytes read last (false
    // when it cannot be read: the full read then says why).
    bool holdsCachedBytes(const QString &path) const;

public:
    // What one stat of the file says about its contents, and whether that is
    // enough to know it is unchanged.
    struct FileStamp
    {
        // A file system keeps its times this finely at worst (FAT: two
        // seconds), and one whose times show nanoseconds to the kernel's
        // clock tick, which lags the precise clock by this much at most.
        static constexpr qint64 CoarseTimesNs = 2'000'000'000;
        static constexpr qint64 FineTimesNs = 50'000'000;

        bool exists = false;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;

        static FileStamp of(const QString &path);
        bool operator==(const FileStamp &) const = default;
        // True when a write after `readAtNs` (the precise clock, in ns since
        // the epoch) is sure to leave other times than these: the file was
        // last written long enough before it was read.
        bool settledAt(qint64 readAtNs) const;
    };

private:
    QString m_filename;
    // The file read last: its path, its bytes, their document, its stamp
    // when it was read and whether that stamp alone tells a later change.
    mutable QString m_cachePath;
    mutable QByteArray m_cacheBytes;
    mutable std::shared_ptr<const IniDocument> m_cache;
    mutable FileStamp m_cacheStamp;
    mutable bool m_cacheSettled = false;
    // Where the bytes of a file not yet settled are read to be compared.
    mutable QByteArray m_compareBytes;
    // The document of an instance in memory (then `Filename` is empty).
    std::shared_ptr<IniDocument> m_memory;
};
