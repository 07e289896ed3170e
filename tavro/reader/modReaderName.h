#pragma once

#include <QString>
#include <QtGlobal>

// The model names of the reader device types.
namespace modReaderName {

// " (Europe)", " (USA)", ... for region codes 0 to 6; empty otherwise.
QString regionSuffix(qint32 regionCode);
// The model name of `deviceType`, with the region suffix for the Gen2
// models; empty for types without a name.
QString readerModelName(qint32 deviceType, qint32 regionCode);

} // namespace modReaderName
