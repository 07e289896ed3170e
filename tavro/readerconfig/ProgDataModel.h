#pragma once

#include "ConfigurationRegister.h"

#include <QByteArray>
#include <QString>

#include <vector>

// A byte editor without widgets: N bytes as hex boxes and character boxes
// (Windows-1252) kept in step. The HF register's 72 prog-data bytes and the
// UHF image's write data are edited through it. `bytes` reads the hex boxes
// back (an empty box is 0); the caller stores them on OK and drops them on
// Cancel.
class ProgDataModel
{
public:
    // The prog-data bytes of the HF/LF register.
    static constexpr int RegisterCount = ConfigurationRegister::ProgDataSize;

    explicit ProgDataModel(const QByteArray &bytes);
    explicit ProgDataModel(const ConfigurationRegister &reg);

    int count() const { return int(m_hex.size()); }
    const QString &hexText(int i) const { return m_hex[size_t(i)]; }
    const QString &charText(int i) const { return m_chars[size_t(i)]; }
    // The operator typed into a hex box: the character box follows when the
    // value is a byte.
    void setHex(int i, const QString &text);
    // The operator typed into a character box: the hex box follows (an empty
    // box is 0).
    void setChar(int i, const QString &text);
    // The hex boxes as bytes (empty reads 0).
    QByteArray bytes() const;
    // OK of the HF editor: register bytes 16..87 from the hex boxes.
    void apply(ConfigurationRegister &reg) const;

    // The hex key filter: digits and control keys pass, a-f are upper-cased,
    // anything else is refused (returns a null QChar).
    static QChar filterHexKey(QChar key);
    // Two upper-case hexadecimal digits.
    static QString hexByte(int value);

private:
    std::vector<QString> m_hex;
    std::vector<QString> m_chars;
};
