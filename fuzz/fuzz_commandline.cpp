// An arbitrary command line: the tokeniser and the "-c"/"-b" readers must
// take any of it, report bad values through the box only, and the arguments
// must split back the same after being joined.

#include "AnsiCodec.h"
#include "CommandLine.h"
#include "modDebugOutput.h"

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text =
        ansi::toText(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    CommandLine line(text);
    modDebugOutput trace(QStringLiteral("Tavro"), [](const QByteArray &) {});
    trace.debugOutputEnabled = true;
    line.parseCommandLine(trace, [](const QString &, const QString &, int) { return 1; });

    const QStringList args = CommandLine::arguments(text);
    if (CommandLine::arguments(CommandLine::joinArguments(args)) != args)
        std::abort();
    return 0;
}
