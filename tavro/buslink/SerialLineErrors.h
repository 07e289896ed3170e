#pragma once

#include <QString>

// The serial control's line-error event numbers, as the bus control raises
// them (errorDetected) and the main window lists them, and their texts, as
// the trace and errorText name them. The one place both are written.
namespace seriallineerrors {

inline constexpr int Break = 1001;
inline constexpr int Framing = 1004;
inline constexpr int DataLost = 1006;
inline constexpr int RxOverflow = 1008;
inline constexpr int Parity = 1009;
inline constexpr int TxFull = 1010;
inline constexpr int Dcb = 1011;

// The text of a line-error number; empty for any other number.
inline QString name(int errnum)
{
    switch (errnum) {
    case Break:
        return QStringLiteral("A Break was received");
    case Framing:
        return QStringLiteral("Framing Error");
    case DataLost:
        return QStringLiteral("Data Lost");
    case RxOverflow:
        return QStringLiteral("Receive buffer overflow");
    case Parity:
        return QStringLiteral("Parity Error");
    case TxFull:
        return QStringLiteral("Transmit buffer full");
    case Dcb:
        return QStringLiteral("Unexpected error retrieving DCB]");
    default:
        return QString();
    }
}

} // namespace seriallineerrors
