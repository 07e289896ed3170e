#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The one conversion between text and bytes: Windows-1252, the code page the
// devices, the settings files and the hex/ASCII views were designed around.
// Every character becomes exactly one byte; a character the code page does not
// hold becomes '?', as the Windows conversion does.
namespace ansi {

QByteArray fromText(QStringView text);
QString toText(QByteArrayView bytes);

// One character to its code-page byte ('?' when it has none).
unsigned char toByte(QChar ch);
QChar toChar(unsigned char byte);

} // namespace ansi
