#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace kelvosim {

// Tag type codes the simulated readers use (the reader family's codes).
namespace tagtype {
inline constexpr quint8 Gen2 = 16; // EPC class 1 Gen 2 (12-byte EPC)
inline constexpr quint8 Mifare = 20;
} // namespace tagtype

// Gen2 memory banks, in the numbering of the tag-function records.
namespace gen2bank {
inline constexpr int Reserved = 0; // kill password (words 0-1), access password (words 2-3)
inline constexpr int Epc = 1;      // CRC (2 bytes), PC (2 bytes), EPC
inline constexpr int Tid = 2;
inline constexpr int User = 3;
} // namespace gen2bank

// One transponder that a simulated reader can find in its field.
struct TagConfig
{
    QString name;
    // Tag type code (HF types such as 1 I-Code, 4 SLI; 16 Gen2; 20 Mifare).
    quint8 type = 4;
    // Serial number (UID), or the EPC of a Gen2 tag, first byte first.
    QByteArray uid;
    // Block memory: blockSize bytes per block (Mifare: 16), blockCount blocks.
    int blockSize = 4;
    int blockCount = 28;
    // Initial block contents (shorter: the rest is zero).
    QByteArray memory;
    // Blocks locked for good (writes fail with "write failed").
    std::vector<int> lockedBlocks;
    quint8 afi = 0;
    // Gen2: TID and user memory; passwords (0: none set).
    QByteArray tid;
    QByteArray user;
    quint32 accessPassword = 0;
    quint32 killPassword = 0;
    // Extra information reported with each inventory record: two signal
    // strength bytes, a 16-bit and a 32-bit value (each optional).
    QByteArray rssi;
    std::optional<quint16> value16;
    std::optional<qint32> value32;
    // Presence schedule in simulated ms since the clock started: the tag is in
    // the field from enterMs until leaveMs (-1: stays).
    qint64 enterMs = 0;
    qint64 leaveMs = -1;
};

} // namespace kelvosim
