#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

// SGTIN-96 EPCs of UCODE EPC 1.19 transponders (tag type 14): the 12-byte
// EPC, the 24-byte memory image the reader reads as blocks 0 to 2 of 8
// bytes, and the last EPC decoded from a tag-data reply, as text.
namespace modEPC {

inline constexpr quint8 Sgtin96Header = 0x30;
inline constexpr int EpcBytes = 12;
inline constexpr int TagImageBytes = 24;
inline constexpr int UcodeEpcTagType = 14;
// The first two memory bytes of an EPC-coded transponder, which begin its
// serial number.
inline constexpr quint8 ImageMarker0 = 0xEF;
inline constexpr quint8 ImageMarker1 = 0x04;
// The encoder's filter and partition (a 24-bit item reference).
inline constexpr int EncodeFilter = 0;
inline constexpr int EncodePartition = 6;
// The widest EPC serial number (38 bits) and the digits the fields take.
inline constexpr quint64 MaxSerialNumber = 274877906943ULL;
inline constexpr int CompanyPrefixDigits = 6;
inline constexpr int ItemReferenceDigits = 7;
inline constexpr int SerialNumberDigits = 12;

using EpcTagImage = std::array<quint8, TagImageBytes>;

struct Sgtin96Fields
{
    quint8 header = 0;
    quint8 filter = 0;
    quint8 partition = 0;
    quint64 companyPrefix = 0;
    quint64 itemReference = 0;
    quint64 serialNumber = 0;
};

// The decimal texts of the last decoded EPC and the bytes that followed
// its image, as text; all empty after a failed decode.
struct LastEpc
{
    QString companyPrefix;
    QString itemReference;
    QString serialNumber;
    QString data;
};

// Bits of the item reference by partition (0-6); none for 7.
std::optional<int> itemReferenceBits(int partition);

// Three texts of decimal digits to the 12-byte EPC (filter 0, partition 6).
// A number wider than its field runs into the field above; bits beyond the
// 88 are lost.
QByteArray encodeSgtin96(const QString &companyPrefix, const QString &itemReference,
                         const QString &serialNumber);
// Places the EPC into the image: bytes 0-7 and 16-23; 8-15 stay.
void buildTagImage(const QByteArray &epc, EpcTagImage &image);
// The EPC held by an image: byte 2, bytes 16-21, bytes 3-7.
QByteArray epcFromImage(const EpcTagImage &image);
// The fields of a 12-byte EPC; none for partition 7 or a shorter array.
std::optional<Sgtin96Fields> decodeSgtin96(const QByteArray &epc);

// The text of a write-window field: its first `maximum` characters, each
// non-digit as "0"; "1" when that leaves nothing.
QString normalizeDigits(const QString &text, int maximum);

// The codec with the program's last decoded EPC and its shared image.
class ModEpc
{
public:
    // The window that shows every decode while it is loaded.
    class ReadView
    {
    public:
        virtual ~ReadView() = default;
        virtual void showNummern() = 0;
    };

    // Encodes the three texts into the shared image and returns it.
    EpcTagImage encodeTagImage(const QString &companyPrefix, const QString &itemReference,
                               const QString &serialNumber);
    // Decodes a tag record (its serial-number bytes, block data and first
    // block number) into lastEpc; false when it holds no SGTIN-96 EPC.
    bool decodeEpcReply(const QByteArray &serialNumber, const QByteArray &blockData, int firstBlock,
                        bool showAscii);
    // decodeEpcReply, then the read window, when loaded, shows the result
    // (cleared fields after a failure).
    bool showDecodedEpc(const QByteArray &serialNumber, const QByteArray &blockData, int firstBlock,
                        bool showAscii);
    // "prefix-item-serial[-data]", the fields fitted to 6, 7 and 12 digits.
    QString epcText() const;

    const LastEpc &lastEpc() const { return m_lastEpc; }
    const EpcTagImage &epcTagImage() const { return m_image; }

    // The read window while it is loaded (readEpcWindowOpen); null when not.
    void setReadView(ReadView *view) { m_readView = view; }
    ReadView *readView() const { return m_readView; }

private:
    LastEpc m_lastEpc;
    EpcTagImage m_image{};
    ReadView *m_readView = nullptr;
};

} // namespace modEPC
