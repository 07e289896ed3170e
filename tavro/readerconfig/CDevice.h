#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

class IniDocument;

// The device-parameter interface: what a parameter file asks of the
// configuration model of the device whose settings it keeps. The file writes
// and checks its own header; the body section belongs to the model.
//
// The body is read from and written into the parsed file, so the parameter
// file writes header and body in one go and a failure never leaves half a
// file. `loadFromDisk` and `saveToDisk` do the same on a file of their own.
class CDevice
{
public:
    virtual ~CDevice() = default;

    // Device-type code and firmware version (major * 256 + minor) of the
    // configured device.
    virtual qint32 DeviceType() const = 0;
    virtual void setDeviceType(qint32 value) = 0;
    virtual qint32 FirmwareVersion() const = 0;
    virtual void setFirmwareVersion(qint32 value) = 0;

    // Reads the body section; the number of values taken from the file.
    virtual qint32 loadFromDocument(const IniDocument &file) = 0;
    // Writes the body section, deleting it first when `deleteOld` is set;
    // never touches another section.
    virtual void saveToDocument(IniDocument &file, bool deleteOld) const = 0;

    // The same on the INI file named (resolved as the program's INI files
    // are). An empty name reads nothing (0) and writes nothing. A save that
    // cannot be written, or over a file that cannot be read, is false and
    // leaves the file as it was.
    qint32 loadFromDisk(const QString &filename);
    bool saveToDisk(const QString &filename, bool deleteOld) const;
};

// Reading a parsed parameter file as CIniFile reads the program's settings:
// a missing or empty value gives the default; numbers are decimal or "0x"
// hexadecimal, and a text that is no number gives 0.
namespace parameterfile {
qint32 number(const IniDocument &file, QStringView section, QStringView key, qint32 defaultValue);
QString text(const IniDocument &file, QStringView section, QStringView key,
             const QString &defaultText);
// The path an INI file name resolves to (empty for an empty name).
QString resolvedPath(const QString &filename);
} // namespace parameterfile
