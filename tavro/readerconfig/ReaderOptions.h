#pragma once

class CIniFile;

// Whether the reader's ASCII replies carry a status byte and a record id;
// kept in [ReaderOptions], edited in the reader options window.
struct ReaderOptions
{
    bool TransmitsStatusByte = true;
    bool TransmitsRecordId = true;

    // A missing section gives both flags true.
    void load(const CIniFile &ini);
    // Booleans are written as -1 and 0, as everywhere in the settings file.
    void save(CIniFile &ini) const;
    bool operator==(const ReaderOptions &) const = default;
};
