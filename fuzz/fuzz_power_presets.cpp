// Arbitrary bytes as a power-preset file, as option templates in the
// settings file and as the texts of the power boxes: the loaders take any of
// them, a loaded preset file has 50 numbers, a template never names a box
// beyond its mask, and a payload is whole or refused. The bytes are read in
// memory the way the loaders read a file's, so no input touches a file.

#include "CIniFile.h"
#include "IniDocument.h"
#include "ZubOptionForms.h"
#include "ZubPowerTable.h"

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void loadTemplates(CIniFile &ini, const char *prefix, int boxes, bool tagidu)
{
    zuboptions::OptionTemplates t(ini, QLatin1String(prefix), QStringLiteral("fuzz"));
    zuboptions::TemplateLoadSteps steps;
    steps.select = [](const QString &, int index) { return index >= 0 && index < 256; };
    steps.setMaskBox = [boxes](int box, const QString &text) {
        if (box < 0 || box >= boxes || text.size() > 2)
            std::abort();
    };
    steps.setCheckAfi = [](bool) {};
    for (const QString &name : t.names()) {
        if (tagidu)
            zuboptions::loadTagiduTemplate(t, name, steps);
        else
            zuboptions::loadIsoBTemplate(t, name, steps);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const zubpower::LoadResult r =
        zubpower::readPresets(IniDocument::parse(input), QStringLiteral("Tavro"));
    if (!r.boxes.isEmpty() && r.boxes.size() != zubpower::TableBytes)
        std::abort();
    if (!r.boxes.isEmpty()) {
        const zubpower::Payload p = zubpower::setPayload(r.boxes);
        if (p.badBox < 0 && p.data.size() != zubpower::TableBytes + 2)
            std::abort();
    }

    CIniFile ini = CIniFile::inMemory(input);
    loadTemplates(ini, zuboptions::IsoBPrefix, 8, false);
    loadTemplates(ini, zuboptions::TagiduPrefix, 16, true);

    // The input's lines as box texts.
    const QStringList lines = QString::fromLatin1(input).split(QLatin1Char('\n'));
    const zubpower::Payload p = zubpower::setPayload(lines);
    if ((p.badBox < 0) != (p.data.size() == zubpower::TableBytes + 2))
        std::abort();
    for (const QString &line : lines) {
        const int v = zubpower::sliderValue(line);
        if (v < 0 || v > zubpower::MaxValue)
            std::abort();
    }
    return 0;
}
