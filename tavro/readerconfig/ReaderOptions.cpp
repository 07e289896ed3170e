/*
 * Reads and writes the two reply flags in one section of the settings file; a missing key reads as
 * 1 and any number but 0 is true, so the stored -1 comes back as true.
 */
#include "ReaderOptions.h"

#include "CIniFile.h"

namespace {
const QString Section = QStringLiteral("ReaderOptions");
const QString StatusByteKey = QStringLiteral("TransmitsStatusByte");
const QString RecordIdKey = QStringLiteral("TransmitsRecordId");
} // namespace

void ReaderOptions::load(const CIniFile &ini)
{
    TransmitsStatusByte = ini.GetNumber(Section, StatusByteKey, 1) != 0;
    TransmitsRecordId = ini.GetNumber(Section, RecordIdKey, 1) != 0;
}

void ReaderOptions::save(CIniFile &ini) const
{
    ini.WriteNumber(Section, StatusByteKey, TransmitsStatusByte ? -1 : 0);
    ini.WriteNumber(Section, RecordIdKey, TransmitsRecordId ? -1 : 0);
}
