#pragma once

#include <QString>
#include <QtGlobal>

class ConfigurationRegister;

// The configuration file: the header text, the 103 register bytes and their
// CRC-32, low byte first; 126 bytes in all. Only the CRC is checked, so a
// file saved from one reader family loads into any other.
namespace ConfigFile {
constexpr char Header[] = "TAVROCONFIGURATION1";
constexpr int HeaderSize = 19;
constexpr int FileSize = HeaderSize + 103 + 4;
const QString InvalidText = QStringLiteral("configuration file invalid !");

enum class LoadResult { Loaded, Invalid, Error };

// Writes the file through a save file, so a failed write leaves any old file
// whole. Empty on success, else the error box text.
QString save(const QString &path, const ConfigurationRegister &reg);
// Replaces the register only when the stored CRC matches; errorText gets the
// box text of Invalid and Error.
LoadResult load(const QString &path, ConfigurationRegister &reg, QString *errorText = nullptr);
// The register from a file's bytes when their CRC matches (bytes past a
// short file's end read as zeros); false and the register untouched else.
bool fromFileBytes(QByteArrayView file, ConfigurationRegister &reg);
// The file bytes for a register.
QByteArray fileBytes(const ConfigurationRegister &reg);
} // namespace ConfigFile
