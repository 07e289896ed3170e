#pragma once

// A simulated Stelvane-configurable device with a description program behind
// its area 0 and two configuration areas: "Interval" (area 0x10, 16 bit,
// 300) and "Power" (area 0x11, 8 bit, 7). The tests of the whole program and
// the on-screen helper use it.

#include "CChunkFile.h"
#include "ConfigAreaPersona.h"
#include "DescProgramBuilder.h"
#include "SimThread.h"

#include <QByteArray>

#include <memory>

namespace configurable {

constexpr quint32 ConfigId = 0x00C0FFEE;
constexpr quint8 IntervalArea = 0x10;
constexpr quint8 PowerArea = 0x11;

// The description as the device serves it: a chunk container with the
// program.
inline QByteArray descriptionFile()
{
    using namespace descprogram;
    DescProgramBuilder b;
    b.configId = ConfigId;
    b.title = "Configurable device";
    b.areas = {{IntervalArea, 0, 0, 2}, {PowerArea, 0, 3, 1}};
    b.bindings = {{0, BindArea | BindingMsbFirst, 0, 16}, {1, BindArea, 0, 8}};
    std::size_t at = 0;
    b.page(KindPage, "Settings", at);
    b.number(KindNumber, 5, 0, "Interval", 0, 60000);
    b.number(KindNumber, 3, 1, "Power", 0, 100);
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

// The device's areas at their factory values, with the description.
inline std::shared_ptr<kelvosim::SimConfigAreas> makeAreas()
{
    auto areas = std::make_shared<kelvosim::SimConfigAreas>();
    areas->setArea(IntervalArea, QByteArray::fromHex("012C")); // 300
    areas->setArea(PowerArea, QByteArray::fromHex("07"));
    const QByteArray description = descriptionFile();
    areas->setDescription(ConfigId, CChunkFile::crc32(description), 7, description, 40);
    return areas;
}

// One configurable device at `address` on a pseudo-terminal line.
inline kelvosim::SimConfig lineWithDevice(quint8 address)
{
    kelvosim::SimConfig config;
    config.devices = {stelvaneDevice(address)};
    kelvosim::LinkConfig line;
    line.name = "line";
    line.kind = kelvosim::LinkKind::Pty;
    config.links.push_back(line);
    return config;
}

} // namespace configurable
