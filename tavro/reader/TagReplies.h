#pragma once

#include "ReaderReplyParsers.h"

#include <QString>

class DiagnosticsAndEpc;
class ReplyDataWindow;
class ReaderStatusLine;
struct BusReply;
struct ReaderState;
struct ReplySettings;

// The tag-data replies: inventory and read replies (65) record by record,
// the older single-record reply (64), lock (134) and AFI (135) results, and
// the serial-number line of a finished tag command.
class TagReplies : public ReaderTagReplies
{
public:
    struct Services
    {
        ReplyDataWindow *data = nullptr;
        ReaderStatusLine *statusLine = nullptr;
        // The power-sweep test and the EPC decoding.
        DiagnosticsAndEpc *diagnosticsAndEpc = nullptr;
    };

    // Record data types.
    static constexpr int DataSerial = 1;
    static constexpr int DataBlocks = 2;
    static constexpr int DataInfo = 0x80;
    // The "tag has left the field" bit of a reply 65's status byte.
    static constexpr int TagLeftBit = 0x40;

    TagReplies(ReaderState &state, const ReplySettings &settings);
    void setServices(const Services &services) { m_services = services; }

    void singleTagReply(const BusReply &reply) override;
    void multiTagReply(const BusReply &reply) override;
    void securityStatusReply(const BusReply &reply) override;
    void afiWrittenReply(const BusReply &reply) override;
    void showTagNumberWithStatus(const BusReply &reply, int code, bool error) override;

    // Parses the record at data position `p` (from 1) into the tag record;
    // the position of the next record, or 0 for an unknown data type.
    int parseTagRecord(const BusReply &reply, int p);
    // The text of the tag record's extra information.
    QString tagInfoText() const;
    // The data-window line of tag data: the block number or tag type and
    // the suffix (UHF readers: the Gen2 tag-type name and block number).
    void showBlockLine(const QString &text, int number, bool isTagType, const QString &suffix);

private:
    void takeChipModel(const BusReply &reply, int blockNumber, int length, int q);
    QString blockText(const QByteArray &data) const;

    ReaderState &m_state;
    const ReplySettings &m_settings;
    Services m_services;
};
