// [WriteTemplates] values come from a file the operator edits: every line of
// the input is parsed as one value, and a parsed template is applied to the
// write dialog's lists, which must never fail on any text.

#include "TagTypeLists.h"
#include "WriteTemplates.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    static const QStringList blocks = [] {
        QStringList out;
        for (const auto &e : mox::blockNumberList(0x2026))
            out << e.text;
        return out;
    }();
    static const QStringList counts = QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9"};
    static const QList<int> codes{0, 1, 2, 3, 4, 5, 6, 7, 20};
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (auto entry = modTagTemplates::parseTemplate(line))
            (void)modTagTemplates::applyTemplate(*entry, blocks, counts, codes);
    }
    return 0;
}
