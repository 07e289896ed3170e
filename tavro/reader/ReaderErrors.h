#pragma once

#include <QString>
#include <QtGlobal>

// The reader error codes a bus reply's error byte carries from 0x20 up.
namespace ReaderErrors {

constexpr quint8 FirstReaderError = 0x20;
constexpr quint8 BadCommand = 0x20;
constexpr quint8 ReadFailure = 0x24;
constexpr quint8 InvalidAddress = 0x27;
constexpr quint8 ApplicationInvalid = 0x2F;
constexpr quint8 AuthenticationRequired = 0x30;
constexpr quint8 OpenCardFailed = 0x31;
constexpr quint8 NoData = 0x33;
constexpr quint8 BootLoaderActive = 0x34;
constexpr quint8 NoTransponder = 0x80;
constexpr quint8 WrongSerialNumber = 0x81;
constexpr quint8 ErrorCardType = 0x82;
constexpr quint8 WriteFailed = 0x83;

// The error's name ("bad command"; "unexpected error" for codes without one).
QString errorName(int code);
// The name, a blank and the code in parentheses: "no data (33)".
QString busStatusText(int code);
// The sound event the status line plays for the code.
int errorSound(int code);

} // namespace ReaderErrors
