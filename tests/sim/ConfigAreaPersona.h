#pragma once

#include <QByteArray>

#include <map>
#include <memory>
#include <mutex>

namespace kelvosim {

class SimDevice;

// The configuration memory of a configurable bus device: memory areas by id,
// read, written and reset through bus command 9 [area id, sub-code, data]:
//   read  0x40 / 0x41 / 0x4E  -> [id, data]
//   write 0x38 / 0x18 / 0x28  -> [id]   (the data replace the area's, cut to its length)
//   reset 0x3E / 0x1E / 0x2E  -> [id]   (the area's factory data come back)
// An area the device does not have, or another sub-code, is refused (0x35).
// Tests read and change the areas from their own thread while the bus is quiet.
class SimConfigAreas
{
public:
    static constexpr quint8 ConfigCommand = 9;
    static constexpr quint8 Refused = 0x35;
    static constexpr quint8 UnknownSubCode = 0x2D; // '-'

    void setArea(quint8 id, const QByteArray &data);
    QByteArray area(quint8 id) const;
    // Counts of the writes and resets each area received.
    int writes(quint8 id) const;
    int resets(quint8 id) const;
    int reads(quint8 id) const;

    // The device's description program behind area 0: [0, sub] answers the
    // configuration id, [0, sub, block (16 bit)] the blocks: block 1 the four
    // identity words (id, program size + 16, checksum, fourth) and the first
    // program bytes, later blocks the next bytes, blockBytes at a time.
    void setDescription(quint32 configId, quint32 checksum, quint32 fourth,
                        const QByteArray &program, int blockBytes);
    // The device knows only sub-code 0x41 for its description ('-' to 0x40).
    void setDescriptionOnlyAlternate(bool on);
    // The description blocks asked for so far.
    int descriptionBlocks() const;
    // Every write is refused (0x35) while on.
    void setRefuseWrites(bool on);

    // Answers one command 9; false when it is not an area request.
    bool handle(const QByteArray &request, quint8 &status, QByteArray &reply);

private:
    struct Area
    {
        QByteArray data, factory;
        int writes = 0, resets = 0, reads = 0;
    };
    bool describe(const QByteArray &request, QByteArray &reply);

    mutable std::mutex m_lock;
    std::map<quint8, Area> m_areas;
    bool m_hasDescription = false;
    quint32 m_configId = 0, m_checksum = 0, m_fourth = 0;
    QByteArray m_program;
    int m_blockBytes = 64;
    int m_blocksAsked = 0;
    bool m_onlyAlternate = false;
    bool m_refuseWrites = false;
};

// Lets the device answer command 9 from these areas; other command 9
// requests go to the handler the device had (refused when it had none).
void installConfigAreaPersona(SimDevice &device, std::shared_ptr<SimConfigAreas> areas);

} // namespace kelvosim
