#pragma once

#include <QString>

// The version a program file carries (its version stamp, see
// platform/FileVersion.h): four numbers major.minor.build.revision. A file
// without a stamp, or one that cannot be read, has no version and reads as
// 0.0.0.0. The start of the configuration program picks the form of its
// command line by the minor number.
class modFileVersion
{
public:
    // "major.minor.build.revision" in decimal ("0.0.0.0" without a version).
    static QString getFileVersionText(const QString &path);
    // 1 when the minor number is above 24, else 0 (also without a version).
    static qint16 isFileVersionAbove24(const QString &path);
};
