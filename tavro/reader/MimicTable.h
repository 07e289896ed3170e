#pragma once

#include <QHash>
#include <QtGlobal>

class CIniFile;

// The device-type substitution table of [Mimicry]: each key a device type in
// hexadecimal, its value the device type whose behaviour it takes. Lets a
// reader model the program does not know borrow a known model's behaviour.
class MimicTable
{
public:
    // Replaces the table by the section's entries; keys or values that are
    // not hexadecimal numbers of 1 to 4 digits are skipped.
    void load(const CIniFile &ini);
    void set(quint16 type, quint16 mimics) { m_table.insert(type, mimics); }
    void clear() { m_table.clear(); }
    // The type `deviceType` mimics, or 0 when it is not listed.
    qint32 mimicTypeOf(qint32 deviceType) const;

private:
    QHash<quint16, quint16> m_table;
};
