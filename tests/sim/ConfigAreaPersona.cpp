/*
 * Holds a device's configuration areas and answers the requests that read, write or reset them.
 * installConfigAreaPersona() puts handle() in front of the device's existing handler, and a false
 * from handle() passes the request on to that one. Tests and the bus may use the object from
 * different threads, so the public methods take one mutex, and describe() relies on handle()
 * holding it.
 */
#include "ConfigAreaPersona.h"

#include "SimDevice.h"

#include <algorithm>

namespace kelvosim {

void SimConfigAreas::setArea(quint8 id, const QByteArray &data)
{
    std::lock_guard<std::mutex> guard(m_lock);
    Area &area = m_areas[id];
    // The data also become the factory state a reset returns to; the area's counters keep running.
    area.data = area.factory = data;
}

QByteArray SimConfigAreas::area(quint8 id) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    // find() instead of [], which would create the area and make handle() answer for it.
    const auto it = m_areas.find(id);
    return it == m_areas.end() ? QByteArray() : it->second.data;
}

int SimConfigAreas::writes(quint8 id) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto it = m_areas.find(id);
    return it == m_areas.end() ? 0 : it->second.writes;
}

int SimConfigAreas::resets(quint8 id) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto it = m_areas.find(id);
    return it == m_areas.end() ? 0 : it->second.resets;
}

int SimConfigAreas::reads(quint8 id) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto it = m_areas.find(id);
    return it == m_areas.end() ? 0 : it->second.reads;
}

void SimConfigAreas::setDescription(quint32 configId, quint32 checksum, quint32 fourth,
                                    const QByteArray &program, int blockBytes)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_hasDescription = true;
    m_configId = configId;
    m_checksum = checksum;
    m_fourth = fourth;
    m_program = program;
    // At least 1, as every block would carry no program bytes otherwise.
    m_blockBytes = std::max(1, blockBytes);
}

void SimConfigAreas::setDescriptionOnlyAlternate(bool on)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_onlyAlternate = on;
}

int SimConfigAreas::descriptionBlocks() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_blocksAsked;
}

namespace {
void appendU32(QByteArray &bytes, quint32 value)
{
    // Low byte first: 0x12345678 goes out as 78 56 34 12.
    for (int i = 0; i < 4; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}
} // namespace

// Call with m_lock held; the mutex is not recursive, so it must not be taken again here.
bool SimConfigAreas::describe(const QByteArray &request, QByteArray &reply)
{
    reply = QByteArray(1, '\0');
    // Without a complete block number the answer is the configuration id alone.
    if (request.size() < 4) {
        appendU32(reply, m_configId);
        return true;
    }
    const int block = quint8(request[2]) | quint8(request[3]) << 8;
    if (block < 1)
        return false;
    ++m_blocksAsked;
    if (block == 1) {
        appendU32(reply, m_configId);
        // The 16 are the four identity words of 4 bytes that precede the program.
        appendU32(reply, quint32(m_program.size()) + 16);
        appendU32(reply, m_checksum);
        appendU32(reply, m_fourth);
    }
    // With 64-byte blocks a program of 100 bytes gives 64 bytes in block 1 and 36 in block 2;
    // mid() past the end is empty, so block 3 holds only the leading zero byte.
    reply += m_program.mid(qsizetype(block - 1) * m_blockBytes, m_blockBytes);
    return true;
}

void SimConfigAreas::setRefuseWrites(bool on)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_refuseWrites = on;
}

bool SimConfigAreas::handle(const QByteArray &request, quint8 &status, QByteArray &reply)
{
    if (request.size() < 2)
        return false;
    const quint8 id = quint8(request[0]);
    const quint8 sub = quint8(request[1]);
    std::lock_guard<std::mutex> guard(m_lock);
    // The description goes before an area stored under id 0, but only for these two sub-codes;
    // others continue to the lookup below.
    if (id == 0 && m_hasDescription && (sub == 0x40 || sub == 0x41)) {
        if (m_onlyAlternate && sub == 0x40) {
            status = UnknownSubCode;
            reply.clear();
            return true;
        }
        status = 0;
        return describe(request, reply);
    }
    const auto it = m_areas.find(id);
    if (it == m_areas.end())
        return false;
    Area &area = it->second;
    status = 0;
    reply = QByteArray(1, char(id));
    switch (sub) {
    case 0x40:
    case 0x41:
    case 0x4E:
        reply += area.data;
        ++area.reads;
        return true;
    case 0x38:
    case 0x18:
    case 0x28: {
        // A refused write changes neither the data nor the write count.
        if (m_refuseWrites) {
            status = Refused;
            reply.clear();
            return true;
        }
        const QByteArray data = request.mid(2, area.data.size());
        // Replaces as many bytes as were given, so the area keeps its length: two bytes written to
        // a four-byte area leave the last two as they were.
        area.data.replace(0, data.size(), data);
        ++area.writes;
        return true;
    }
    case 0x3E:
    case 0x1E:
    case 0x2E:
        area.data = area.factory;
        ++area.resets;
        return true;
    default:
        status = Refused;
        reply.clear();
        return true;
    }
}

void installConfigAreaPersona(SimDevice &device, std::shared_ptr<SimConfigAreas> areas)
{
    // A request for none of these areas goes to the device's own command 9
    // (a reader's configuration block, for one).
    CommandHandler previous = device.handler(SimConfigAreas::ConfigCommand);
    // The handler holds a share of the areas, so they live at least as long as it does.
    device.setHandler(
        SimConfigAreas::ConfigCommand,
        [areas, previous](SimDevice &d, const SimCommand &command) -> std::optional<SimReply> {
            SimReply r;
            r.cmd = command.cmd;
            if (areas->handle(command.data, r.err, r.data))
                return r;
            if (previous)
                return previous(d, command);
            r.err = SimConfigAreas::Refused;
            // handle() can return false with a byte already in the reply, as for description block
            // 0.
            r.data.clear();
            return r;
        });
}

} // namespace kelvosim
