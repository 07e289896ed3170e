#pragma once

#include "ConfigurationRegister.h"

#include <QString>

#include <array>

// The prog-data editor without widgets: the 72 prog-data bytes as hex boxes
// and character boxes (Windows-1252) kept in step. OK writes the hex boxes
// back; Cancel leaves the register alone.
class ProgDataModel
{
public:
    static constexpr int Count = ConfigurationRegister::ProgDataSize;

    explicit ProgDataModel(const ConfigurationRegister &reg);

    const QString &hexText(int i) const { return m_hex[size_t(i)]; }
    const QString &charText(int i) const { return m_chars[size_t(i)]; }
    // The operator typed into a hex box: the character box follows when the
    // value is a byte.
    void setHex(int i, const QString &text);
    // The operator typed into a character box: the hex box follows (an empty
    // box is 0).
    void setChar(int i, const QString &text);
    // OK: register bytes 16..87 from the hex boxes (empty reads 0).
    void apply(ConfigurationRegister &reg) const;

    // The hex key filter: digits and control keys pass, a-f are upper-cased,
    // anything else is refused (returns a null QChar).
    static QChar filterHexKey(QChar key);

private:
    std::array<QString, Count> m_hex;
    std::array<QString, Count> m_chars;
};
