#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

// The INI engine behind CIniFile. It reads and edits a settings file the way
// the Windows private-profile functions do, so files written by either side
// read the same:
// - "[name]" opens a section (the last "]" of the line closes the name); lines
//   before the first section belong to no section and cannot be addressed;
// - "key=value" is an entry; blanks around the key and around the value are
//   not part of them; a value wrapped in a pair of matching quotes (" or ')
//   reads without them;
// - a line whose first non-blank character is ";" is a comment; a line without
//   "=" is kept but is no entry;
// - section and key names compare without regard to case; when a name occurs
//   twice, the first occurrence counts;
// - texts are C strings to the profile functions: a zero character ends a
//   name or a value, and a carriage return inside a name reads as a blank.
// Editing keeps every line it does not change byte for byte (comments, blank
// lines, order, other sections, the file's own line ending), so a file that
// an operator has annotated keeps its notes.
//
// Bytes become text through the program's code page (ansi::), one character
// per byte. parse() works on a byte buffer and needs no file; load()/save()
// add the file, bounded in size and written through a temporary file and an
// atomic rename.
class IniDocument
{
public:
    // Files above this size are not settings files; they are refused rather
    // than read into memory.
    static constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

    enum class LoadResult { Loaded, Missing, Failed };

    // Any bytes make a document; nothing fails.
    static IniDocument parse(QByteArrayView bytes);

    // Reads a file. A missing file gives an empty document (Missing); an
    // unreadable or oversized one gives Failed with `*error` set, and the
    // document stays empty.
    static LoadResult load(const QString &path, IniDocument *out, QString *error = nullptr);
    // The file's bytes under the same rules (empty unless Loaded).
    static LoadResult readFile(const QString &path, QByteArray *out, QString *error = nullptr);

    // Writes the document through QSaveFile. False with `*error` set when the
    // file could not be written; the old file then stays as it was.
    bool save(const QString &path, QString *error = nullptr) const;

    // The file's bytes: unchanged lines exactly as they were read.
    QByteArray toBytes() const;

    // Section names in file order (duplicates once, under their first
    // spelling).
    QStringList sectionNames() const;
    // Key names of the section in file order (entries only, no comments).
    QStringList keyNames(QStringView section) const;
    // The value, or nothing when the section or the key is missing.
    std::optional<QString> value(QStringView section, QStringView key) const;

    // One entry of a section.
    struct Entry
    {
        QString key;
        QString value;
    };
    // The section's entries in file order, each key once with the value a
    // lookup of it reads (its first occurrence): keyNames and value for all
    // keys in one pass.
    std::vector<Entry> entries(QStringView section) const;
    // Replaces the section by one at the end of the file that holds
    // `entries` in order, exactly as removeSection followed by a setValue per
    // entry would, but in one pass (a list of thousands of entries).
    void replaceSection(QStringView section, const std::vector<Entry> &entries);

    // Writes `entries` into the section in order, exactly as a setValue per
    // entry would, but in one pass (a body of hundreds of values).
    void setValues(QStringView section, const std::vector<Entry> &entries);

    // Writes a value, creating the section at the end of the file and the key
    // after the section's last entry as needed. The key keeps its spelling in
    // the file. Values that would not read back as written (blanks at either
    // end, a pair of quotes around them) are written in quotes; line breaks in
    // names or values become blanks so a value cannot add lines of its own,
    // and a zero character ends a name or value (as it ended the C strings
    // the profile functions took). Every lookup reads names the same way, so
    // such a name finds what it wrote. True when the document changed.
    bool setValue(QStringView section, QStringView key, QStringView value);
    // True when the key existed.
    bool removeKey(QStringView section, QStringView key);
    // Removes the header and every line up to the next section. True when the
    // section existed.
    bool removeSection(QStringView section);

private:
    enum class Kind { Blank, Comment, Other, Section, Entry };
    class Parser;

    struct Line
    {
        QByteArray raw; // the line's bytes without its line ending
        QByteArray eol; // "\r\n", "\n" or empty for a last line without one
        Kind kind = Kind::Other;
        QString name;  // section or key name
        QString value; // entry value as read (quotes removed)
    };

    // `skip` leading bytes (a byte-order mark) are kept but not read.
    static Line parseLine(QByteArray raw, QByteArray eol, qsizetype skip = 0);
    // Index of the first header of the section, or -1.
    qsizetype findSection(QStringView section) const;
    // One past the last line of the section that starts at `header`.
    qsizetype sectionEnd(qsizetype header) const;
    qsizetype findKey(qsizetype header, QStringView key) const;
    QByteArray lineEnding() const;
    void insertLine(qsizetype at, const QByteArray &raw);

    std::vector<Line> m_lines;
};
