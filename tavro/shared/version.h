#pragma once

#include <QString>

// The program's version as the caption and the about box show it: major,
// minor with at least two digits and revision with at least four
// (1.80.0016). The revision is the fourth number of the file version
// "major.minor.build.revision".
class version
{
public:
    explicit version(const QString &fileVersionText);

    QString versionString() const;

    static QString format(int major, int minor, int revision);

private:
    int m_major = 0;
    int m_minor = 0;
    int m_revision = 0;
};
