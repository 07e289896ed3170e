// Tag-function definitions come from the INI file the operator edits and
// the sequence editor's rows from what the operator types: every line of the
// input is read as one definition text, its rows turned into the frame they
// send and back into text, and as a serial-number text.

#include "TagFunctionRequest.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QList<TagFunctionField> sequence;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QList<TagFunctionField> rows = TagFunctionDefinition::parse(line);
        // The text form gives back the same rows.
        if (TagFunctionDefinition::parse(TagFunctionDefinition::join(rows)) != rows)
            std::abort();
        sequence.append(rows);
        const TagFunctionRequest request = TagFunctionRequest::fromSerialText(line);
        if (request.serial().size() != gen2::SerialLength)
            std::abort();
    }
    if (auto frame = modTagFunctions::frameFromRows(sequence)) {
        qsizetype digits = 0;
        for (const TagFunctionField &row : sequence)
            digits += row.contents.size();
        if (frame->data.size() != (digits + 1) / 2 - 1)
            std::abort();
    }
    return 0;
}
