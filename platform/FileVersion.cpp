#include "FileVersion.h"

#include <QFile>

namespace fileversion {

QByteArray marker()
{
    return QByteArray(TAVRO_FILE_VERSION_MARKER_A) + QByteArray(TAVRO_FILE_VERSION_MARKER_B);
}

QByteArray versionStamp(const QString &versionText)
{
    return marker() + versionText.toLatin1() + '\0';
}

namespace {

// Parses "a.b.c.d" (fewer parts allowed) right behind the marker; at most 64
// characters are looked at, so a corrupt file cannot make this read far.
bool parseVersion(QByteArrayView text, Version *out)
{
    int parts[4] = {0, 0, 0, 0};
    int part = 0;
    bool digit = false;
    for (qsizetype i = 0; i < text.size() && i < 64; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            parts[part] = parts[part] * 10 + (c - '0');
            if (parts[part] > 65535) // each part of a version is 16 bits
                return false;
            digit = true;
        } else if (c == '.' && digit && part < 3) {
            ++part;
            digit = false;
        } else {
            break;
        }
    }
    if (!digit)
        return false;
    out->major = parts[0];
    out->minor = parts[1];
    out->build = parts[2];
    out->revision = parts[3];
    return true;
}

} // namespace

bool readFileVersion(const QString &path, Version *out)
{
    return readFileVersionResult(path, out) == ReadResult::Found;
}

ReadResult readFileVersionResult(const QString &path, Version *out)
{
    QFile file(path);
    if (!file.exists())
        return ReadResult::NoVersion;
    if (!file.open(QIODevice::ReadOnly))
        return ReadResult::Error;
    const QByteArray mark = marker();
    // Stream the file in blocks with an overlap, so large executables are not
    // read into memory whole.
    constexpr qint64 kBlock = 1 << 20;
    QByteArray carry;
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(kBlock);
        if (chunk.isEmpty() && file.error() != QFileDevice::NoError)
            return ReadResult::Error;
        const QByteArray block = carry + chunk;
        for (qsizetype at = block.indexOf(mark); at >= 0; at = block.indexOf(mark, at + 1)) {
            QByteArray tail = block.mid(at + mark.size(), 64);
            if (tail.size() < 64 && !file.atEnd()) {
                const qint64 pos = file.pos();
                tail += file.read(64 - tail.size());
                file.seek(pos);
            }
            Version v;
            if (parseVersion(tail, &v)) {
                if (out)
                    *out = v;
                return ReadResult::Found;
            }
        }
        carry = block.right(mark.size() - 1);
    }
    return file.error() == QFileDevice::NoError ? ReadResult::NoVersion : ReadResult::Error;
}

} // namespace fileversion
