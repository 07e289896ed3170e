/*
 * Builds the description program of a configurable test device, wraps it in a chunk container and
 * sets up the areas it describes with their starting values. makeAreas() calls descriptionFile()
 * and stores the result next to the area values, so area numbers and sizes must agree between the
 * two.
 */
#include "ConfigurableAreas.h"

#include "CChunkFile.h"
#include "DescProgramBuilder.h"

namespace configurable {

namespace {

constexpr int DescriptionBlockBytes = 40;
constexpr quint32 DescriptionFourthWord = 7;

} // namespace

QByteArray descriptionFile()
{
    using namespace descprogram;
    DescProgramBuilder b;
    b.configId = ConfigId;
    b.title = "Configurable device";
    // The last number is the size in bytes: 2, 1 and 1, matching the 16, 8 and 8 bits of the
    // bindings.
    b.areas = {{IntervalArea, 0, 0, 2}, {PowerArea, 0, 3, 1}, {LimitArea, 0, 5, 1}};
    b.bindings = {{0, BindArea | BindingMsbFirst, 0, 16}, {1, BindArea, 0, 8}, {2, BindArea, 0, 8}};
    std::size_t at = 0;
    b.page(KindPage, "Settings", at);
    b.number(KindNumber, 5, 0, "Interval", 0, 60000);
    b.number(KindNumber, 3, 1, "Power", 0, 100);
    // The limit only at a service level: jumped over at level 0.
    const auto limit = [&b] { b.number(KindNumber, 3, 2, ServiceFieldLabel, 0, 255); };
    // The jump needs the address behind the field, known only once the field is written. So a
    // first pass with target 0 measures it, the code is cut back, and the second pass writes the
    // real target. Both passes must emit the same length.
    const std::size_t jumpAt = b.code.size();
    b.op(DescProgramBuilder::Op::OpPushServiceLevel);
    b.jumpTo(DescProgramBuilder::Op::OpJmpIfZero, 0);
    limit();
    const std::size_t after = b.here();
    b.code.resize(jumpAt);
    b.op(DescProgramBuilder::Op::OpPushServiceLevel);
    b.jumpTo(DescProgramBuilder::Op::OpJmpIfZero, after);
    limit();
    b.endPage(at);
    const auto program = b.build();
    QByteArray bytes;
    CChunkFile file;
    file.OpenWriteBytes(&bytes);
    file.BeginContainer(CChunkFile::TagContainer);
    file.BeginWriteChunk(CChunkFile::TagProgram, 2);
    file.WriteString(QStringLiteral("CONFIGURABLE"));
    file.WriteBytes(reinterpret_cast<const char *>(program.data()), qint64(program.size()));
    file.EndChunk();
    file.EndContainer(CChunkFile::TagTrailer);
    file.CloseWrite();
    return bytes;
}

std::shared_ptr<kelvosim::SimConfigAreas> makeAreas()
{
    auto areas = std::make_shared<kelvosim::SimConfigAreas>();
    // High byte first, as the binding says: 0x01 * 256 + 0x2C = 300.
    areas->setArea(IntervalArea, QByteArray::fromHex("012C")); // 300
    areas->setArea(PowerArea, QByteArray::fromHex("07"));
    areas->setArea(LimitArea, QByteArray::fromHex("05"));
    const QByteArray description = descriptionFile();
    // The checksum covers the same bytes that are served, container included.
    areas->setDescription(ConfigId, CChunkFile::crc32(description), DescriptionFourthWord,
                          description, DescriptionBlockBytes);
    return areas;
}

} // namespace configurable
