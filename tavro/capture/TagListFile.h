#pragma once

#include "modTagBoxes.h"

#include <QString>

class IniDocument;

#include <vector>

// The tag list file: an INI-form text file with a [FileType] header that
// marks it as this program's capture list, a [Comments] section and the
// entries in [SerialNumbers] as "i=serial,group,caption".
namespace TagListFile {

enum class LoadResult {
    Taken,     // the list was replaced by the file's entries
    NoEntries, // valid file without entries: the list stays as it was
    Refused,   // not a capture list: the list stays as it was
};

// Writes the whole file at once (through a temporary file renamed over the old one),
// so a failed save leaves the earlier file intact. Keys of [SerialNumbers]
// that an earlier list left are removed; other sections are kept. Returns an
// empty text, or the reason of the failure.
QString save(const QString &path, const std::vector<modTagBoxes::ListedTag> &list,
             const QString &comment, const QString &generatorVersion, const QString &dateText);

// The header, the comment and the list written into a document (what save
// writes into the file's own document).
void write(IniDocument &doc, const std::vector<modTagBoxes::ListedTag> &list,
           const QString &comment, const QString &generatorVersion, const QString &dateText);

// The entries of a document read as load reads a file's.
LoadResult read(const IniDocument &doc, std::vector<modTagBoxes::ListedTag> &list);

// Reads the entries in the order of their keys; a value without a third
// field gets its position (1-based) as caption, an empty value is skipped.
LoadResult load(const QString &path, std::vector<modTagBoxes::ListedTag> &list);

// The message of a refused file.
QString wrongFormatText(const QString &path);

// The name "Save Taglist as..." writes to: ".txt" is appended only when the
// whole path holds no "." at all.
QString savePath(const QString &chosen);

} // namespace TagListFile
