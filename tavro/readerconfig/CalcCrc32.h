#pragma once

#include <QByteArrayView>
#include <QtGlobal>

// The common CRC-32 (ISO-HDLC, IEEE 802.3): reflected polynomial 0xEDB88320,
// initial value all ones, result complemented. Protects configuration files.
namespace CalcCrc32 {
constexpr quint32 Polynomial = 0xEDB88320u;
constexpr quint32 Initial = 0xFFFFFFFFu;

quint32 crc32(QByteArrayView bytes);
} // namespace CalcCrc32
