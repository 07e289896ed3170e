#pragma once

#include "DiagnosticsAndEpc.h"
#include "ModEpc.h"
#include "ReaderState.h"

#include <functional>

// The EPC decoding of the replies: the EPC of every tag record with serial
// number and block data goes to the program's EPC codec, which shows it in
// the EPC read window while that is loaded. The diagnostics windows' part of
// DiagnosticsAndEpc is DiagnosticsWindowsAndEpc'.
class ModEpcDecoding : public DiagnosticsAndEpc
{
public:
    // `showAscii`: [Options] "ShowAscii", read at each decode.
    ModEpcDecoding(modEPC::ModEpc &epc, std::function<bool()> showAscii)
        : m_epc(epc)
        , m_showAscii(std::move(showAscii))
    {}

    QString decodedEpcText(const TagRecord &record) override
    {
        const bool decoded = m_epc.showDecodedEpc(record.serialNumber, record.blockData,
                                                  record.blockNumber, m_showAscii());
        return decoded ? m_epc.epcText() : QString();
    }

private:
    modEPC::ModEpc &m_epc;
    std::function<bool()> m_showAscii;
};
