#pragma once

#include "FileVersion.h"

#include <QString>

#include <functional>

// The version a program file carries (its version stamp, see
// platform/FileVersion.h): four numbers major.minor.build.revision. A file
// without a stamp (or no file) has no version and reads as 0.0.0.0; a file
// that cannot be read gives an empty text. The start of the configuration
// program picks the form of its command line by the minor number.
class modFileVersion
{
public:
    // Reads a file's version; tests inject failures through it.
    using Reader = std::function<fileversion::ReadResult(const QString &, fileversion::Version *)>;

    // "major.minor.build.revision" in decimal ("0.0.0.0" without a version,
    // empty when reading failed).
    static QString getFileVersionText(const QString &path);
    static QString getFileVersionText(const QString &path, const Reader &reader);
    // 1 when the minor number is above 24, else 0 (also without a version or
    // when reading failed).
    static qint16 isFileVersionAbove24(const QString &path);
    static qint16 isFileVersionAbove24(const QString &path, const Reader &reader);
};
