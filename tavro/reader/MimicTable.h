#pragma once

#include <QString>
#include <QtGlobal>

#include <utility>
#include <vector>

class CIniFile;

// The device-type substitution table of [Mimicry]: each key a device type in
// hexadecimal, its value the device type whose behaviour it takes. Lets a
// reader model the program does not know borrow a known model's behaviour.
class MimicTable
{
public:
    // Replaces the table by the section's entries in file order. An empty
    // text or one that is not hexadecimal reads as 0. A number that does not
    // fit 32 bits stops the loading: the entries read so far stay and the
    // returned text names the error and the key (empty when all loaded).
    QString load(const CIniFile &ini);
    void set(qint32 type, qint32 mimics) { m_table.emplace_back(type, mimics); }
    void clear() { m_table.clear(); }
    // The type `deviceType` mimics by the first entry that names it, or 0
    // when it is not listed.
    qint32 mimicTypeOf(qint32 deviceType) const;

private:
    std::vector<std::pair<qint32, qint32>> m_table;
};
