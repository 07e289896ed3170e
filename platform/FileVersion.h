#pragma once

#include <QString>

// File versions without a resource section: an executable of ours carries a
// marked string "<marker>a.b.c.d" that can be found by reading the file's
// bytes, without running it. TAVRO_EMBED_FILE_VERSION places it; readFileVersion
// finds it. The marker is a byte sequence that does not occur in ordinary text.
//
// The marker is spelled here in two halves so that the reader's own code does
// not contain it as one piece.
#define TAVRO_FILE_VERSION_MARKER_A "\x7f\x01TAVRO-FILE"
#define TAVRO_FILE_VERSION_MARKER_B "VERSION\x02"

#define TAVRO_EMBED_FILE_VERSION(versionText)                                                      \
    extern "C" __attribute__((used)) const char tavroEmbeddedFileVersion[] =                       \
        TAVRO_FILE_VERSION_MARKER_A TAVRO_FILE_VERSION_MARKER_B versionText

namespace fileversion {

struct Version
{
    int major = 0;
    int minor = 0;
    int build = 0;
    int revision = 0;
};

// The marker bytes (both halves joined).
QByteArray marker();

// What reading a file's version found. A missing file carries no version, as
// a file without a stamp; a file that exists but cannot be opened or read is
// an error.
enum class ReadResult { Found, NoVersion, Error };

ReadResult readFileVersionResult(const QString &path, Version *out);

// Reads the version carried by the file. False when the file cannot be read
// or carries none.
bool readFileVersion(const QString &path, Version *out);

// The bytes a file must carry to report the given version (used by tests and
// tools that stamp files).
QByteArray versionStamp(const QString &versionText);

} // namespace fileversion
