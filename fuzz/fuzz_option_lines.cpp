// Arbitrary option lines, as preset strings, option-file lines and real
// command-line arguments: parsing must never crash, the options must stay
// inside their ranges whatever the lines say, and a port text that names no
// connection (a blank inside it included) is refused.

#include "AddressStrings.h"
#include "AnsiCodec.h"
#include "CAppCommandLineInfo.h"
#include "FuzzCheck.h"

#include <QByteArray>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void checkRanges(const CAppCommandLineInfo &info)
{
    check(info.m_nBaudRate >= CAppCommandLineInfo::MinBaudRate &&
          info.m_nBaudRate <= CAppCommandLineInfo::MaxBaudRate);
    check(info.m_nPortDelay < CAppCommandLineInfo::PortDelayLimitMs);
    check(info.m_nVerbose >= 0);
    check(info.m_nShellCommand == CCommandLineParser::FileNew || !info.m_strFileName.isEmpty());
    // A port text that names no connection (nor the stored port) is refused,
    // and only such a one.
    check(info.m_refusedPort.isEmpty() == (addressstrings::NamesConnection(info.m_strPort) ||
                                           addressstrings::NamesStoredPort(info.m_strPort)));
    check(info.m_refusedPort.isEmpty() || info.m_refusedPort == info.m_strPort);
    // A port text is read whole: blanks round it are dropped, and one left
    // inside it makes it no connection (the system's reading of an address
    // stops at a blank, so "7 " would be 0.0.0.7).
    check(info.m_strPort == info.m_strPort.trimmed());
    if (std::any_of(info.m_strPort.begin(), info.m_strPort.end(),
                    [](QChar c) { return c.isSpace(); }))
        check(!info.m_refusedPort.isEmpty());
    // Digits alone as the host of a host and port are never a connection (a
    // COM number has become "COMn"): the system would read them as a short
    // IPv4 form. (Digits between colons can be a MAC address.)
    const QString port = addressstrings::SkipAddressPrefixes(info.m_strPort);
    const QString host = port.section(u':', 0, 0);
    if (port.count(u':') <= 1 && !host.isEmpty() &&
        std::all_of(host.begin(), host.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        check(!info.m_refusedPort.isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = ansi::toText(QByteArrayView(data, qsizetype(size)));
    const QStringList lines = text.split(QLatin1Char('\n'));

    int helpShown = 0;
    CAppCommandLineInfo presets;
    presets.setHelpPresenter([&](const QString &) { ++helpShown; });
    for (const QString &line : lines)
        presets.ParseLine(line);
    checkRanges(presets);
    check(helpShown <= 1);
    check(presets.m_strFileName.isEmpty()); // presets alone never name a file

    CAppCommandLineInfo arguments;
    arguments.ParseCommandLine(lines);
    checkRanges(arguments);
    if (!lines.isEmpty() && !arguments.m_plainArguments.isEmpty())
        check(arguments.m_strFileName == arguments.m_plainArguments.last());
    return 0;
}
