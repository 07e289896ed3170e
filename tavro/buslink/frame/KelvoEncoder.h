#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <optional>

// Builds Kelvo bus frames for the wire.
//
// A frame is built in two steps. First the unstuffed body: the start byte,
// then DST, SRC, the optional routing element (0x32, address behind the
// router), the command and its data (buildCommandBody, or any body a caller
// assembles, such as a device's reply FB DST SRC CMD ERR data). Then the wire
// form (encodeBody): optional dummy bytes FF FF, the start byte raw, every
// further body byte stuffed, the CRC-16/KERMIT of the body low byte then high
// byte, both stuffed, and the stop byte 0xFE raw.
//
//   FD 21 11 02            -> FF FF FD 21 11 02 18 0A FE
//   FD 21 11 0F FE         -> FF FF FD 21 11 0F F8 03 4A 32 FE
class KelvoEncoder
{
public:
    struct Options
    {
        // Two 0xFF in front of the frame, outside the CRC.
        bool leadingDummies = true;
        // Tavro stuffs DST and SRC like every other inside byte. Stelvane
        // sends them raw, so the addresses 0xF8, 0xFB, 0xFD and 0xFE cannot be
        // used there: with this off, a body carrying one of them is refused.
        bool stuffAddresses = true;
    };

    // A command of the PC (start byte 0xFD). Values are ints so that callers
    // holding wider numbers get a refusal instead of a silent truncation.
    struct Command
    {
        int dst = 0x21;
        int src = 0x11;
        bool routing = false; // send the routing element
        int adr = 0;          // the device behind the router
        int cmd = 2;
        QByteArray data;
    };

    // FD DST SRC [32 ADR] CMD data. Empty when an address, the routing address
    // or the command lies outside 0 to 255.
    static std::optional<QByteArray> buildCommandBody(const Command &command);

    // The wire bytes of an unstuffed body whose first byte is the start byte
    // (sent raw whatever its value). An empty body gives an empty result, and
    // so does a refused body (a special address value with stuffAddresses
    // off).
    static QByteArray encodeBody(QByteArrayView body, const Options &options);
    static QByteArray encodeBody(QByteArrayView body) { return encodeBody(body, Options()); }

    // Appends the wire bytes of `body` to `wire`; false (and nothing
    // appended) for an empty or refused body.
    static bool appendEncoded(QByteArray &wire, QByteArrayView body, const Options &options);

    // buildCommandBody followed by encodeBody.
    static std::optional<QByteArray> encodeCommand(const Command &command, const Options &options);
    static std::optional<QByteArray> encodeCommand(const Command &command)
    {
        return encodeCommand(command, Options());
    }

    // One inside byte as it goes on the wire: itself, or 0xF8 and the escape
    // index for 0xF8, 0xFB, 0xFD and 0xFE.
    static void appendStuffed(QByteArray &wire, quint8 b);
};
