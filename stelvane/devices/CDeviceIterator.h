#pragma once

#include <QtGlobal>

class CDeviceInfo;

// A depth-first walk from a node through its following siblings and all
// their descendants, visiting each node on the way down and again on the way
// up; it ends when it climbs back to the start node's parent. A filter picks
// the visits that are yielded; every group of it must match:
//   direction  0x01000000 down, 0x02000000 up (none: down)
//   name class 0x00010000 serial port, 0x00020000 other port or device
//              name, 0x00040000 file entry or blank name (none: all)
//   device     0x00000100 type 0, 0x00000200/0x00000400 type not 0 (none: all)
//   flag mask  0x000000FF: any of the bits set (0: any node)
class CDeviceIterator
{
public:
    static constexpr quint32 Down = 0x01000000;
    static constexpr quint32 Up = 0x02000000;
    static constexpr quint32 SerialName = 0x00010000;
    static constexpr quint32 OtherName = 0x00020000;
    static constexpr quint32 FileOrBlank = 0x00040000;
    static constexpr quint32 NoType = 0x00000100;
    static constexpr quint32 WithType = 0x00000600;
    static constexpr quint32 FlagMask = 0x000000FF;
    // Devices on serial, network and USB ports.
    static constexpr quint32 Devices = 0x30600;
    // Network and USB port nodes.
    static constexpr quint32 NetworkPorts = 0x20100;

    CDeviceIterator() = default;
    CDeviceIterator(CDeviceInfo *first, quint32 filter) { Start(first, filter); }

    void Start(CDeviceInfo *first, quint32 filter);
    // The next yielded node, nullptr at the end.
    CDeviceInfo *Next();

    static bool Matches(const CDeviceInfo &node, bool down, quint32 filter);

private:
    void advance();
    void seek();

    CDeviceInfo *m_start = nullptr;
    CDeviceInfo *m_node = nullptr;
    bool m_down = true;
    quint32 m_filter = 0;
};
