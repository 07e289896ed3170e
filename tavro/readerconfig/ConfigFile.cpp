/*
 * Turns a register into file bytes and back, and moves those bytes to and from disk. Saving builds
 * the complete contents in memory before writing; loading hands what it read to fromFileBytes,
 * which changes the register only as its last step. The header is written but skipped on loading.
 */
#include "ConfigFile.h"

#include "CalcCrc32.h"
#include "ConfigurationRegister.h"

#include <QFile>
#include <QSaveFile>

namespace {
QString errorText(int number, const QString &description, const char *where)
{
    return QStringLiteral("Error %1 (%2) in %3").arg(number).arg(description, QLatin1String(where));
}
} // namespace

QByteArray ConfigFile::fileBytes(const ConfigurationRegister &reg)
{
    const QByteArray body = reg.bytes();
    const quint32 crc = CalcCrc32::crc32(body);
    QByteArray out(Header, HeaderSize);
    out += body;
    // A CRC of 0x12345678 is appended as 78 56 34 12.
    for (int i = 0; i < 4; ++i)
        out.append(char((crc >> (8 * i)) & 0xFF));
    return out;
}

QString ConfigFile::save(const QString &path, const ConfigurationRegister &reg)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return errorText(int(file.error()), file.errorString(),
                         "procedure saveConfig of Formular frmReaderSettings");
    // The result of the write needs no test here: QSaveFile remembers a write error and commit()
    // then fails, leaving the old file in place.
    file.write(fileBytes(reg));
    if (!file.commit())
        return errorText(int(file.error()), file.errorString(),
                         "procedure saveConfig of Formular frmReaderSettings");
    return QString();
}

ConfigFile::LoadResult ConfigFile::load(const QString &path, ConfigurationRegister &reg,
                                        QString *errorOut)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (errorOut)
            *errorOut = errorText(int(file.error()), file.errorString(),
                                  "procedure loadConfig of Modul mox");
        return LoadResult::Error;
    }
    // Bytes beyond FileSize are not read, so a longer file loads if its first 126 bytes are valid.
    // An empty file becomes all zeros and is Invalid, because the CRC of 103 zero bytes is not 0.
    if (!fromFileBytes(file.read(FileSize), reg)) {
        if (errorOut)
            *errorOut = InvalidText;
        return LoadResult::Invalid;
    }
    return LoadResult::Loaded;
}

bool ConfigFile::fromFileBytes(QByteArrayView file, ConfigurationRegister &reg)
{
    // Bytes past the end of a short file read as zeros; the CRC decides.
    QByteArray data = file.first(qMin<qsizetype>(file.size(), FileSize)).toByteArray();
    data.resize(FileSize, '\0');
    const QByteArray body = data.mid(HeaderSize, ConfigurationRegister::Size);
    quint32 stored = 0;
    // Runs from offset 125 down to 122, so the byte stored last becomes the highest, the reverse
    // of fileBytes.
    for (int i = 3; i >= 0; --i)
        stored = (stored << 8) | quint8(data[HeaderSize + ConfigurationRegister::Size + i]);
    if (CalcCrc32::crc32(body) != stored)
        return false;
    reg.setBytes(body);
    return true;
}
