#pragma once

#include "ModEpc.h"
#include "ReaderState.h"
#include "WindowsNotYetBuilt.h"

#include <functional>

// The windows of later parts as far as they exist: the EPC of every tag
// record with serial number and block data goes to the program's EPC codec,
// which shows it in the EPC read window while that is loaded; what is still
// missing answers as WindowsNotYetBuilt does.
class LaterWindowsWithEpc : public WindowsNotYetBuilt
{
public:
    // `showAscii`: [Options] "ShowAscii", read at each decode.
    LaterWindowsWithEpc(modEPC::ModEpc &epc, std::function<bool()> showAscii)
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
