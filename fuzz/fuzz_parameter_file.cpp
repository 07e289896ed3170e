// Arbitrary bytes as a parameter file and as a configuration reply: the
// header check and the register image's body loader must take any of them,
// and a body written back must read back as the image it came from. The file
// is read in memory as the parameter file reads a file's document, so no
// input touches a file.

#include "CParameterFile.h"
#include "CZub.h"
#include "IniDocument.h"
#include "ReaderState.h"

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const qint32 kFirmwares[] = {0x101, 0x105, 0x106, 0x110, 0x113, 0x119};

// Every field reads within its range.
void readAllFields(const CZub &zub)
{
    if (zub.ChannelSelection() < 0 || zub.ChannelSelection() > 4095 ||
        zub.TagiduMaskLength() > CZub::TagiduMaxMaskLength || zub.TimeslotsEpcGen2() > 7 ||
        zub.TriggerTimeout() < 0 || zub.outputTimeout() < 0 || zub.modIndex() > 3 ||
        zub.Gen2Target() > 7 || zub.Gen2Session() > 3 || zub.TagiduSelectionStartAddress() > 15)
        std::abort();
    int sum = zub.SynthOptions() + zub.Gen2Truncate() + zub.TagiduCheckAFI() + zub.TagiduAFI();
    for (qint16 i = zub.LBoundSchreibDaten(); i <= zub.UBoundSchreibDaten(); ++i)
        sum += zub.SchreibDaten(i);
    for (qint16 i = 0; i <= 33; ++i)
        sum += zub.SelectionMaskByte(i) + zub.PcBitsSelectionMaskByte(i) +
               zub.IsoBSelectionMaskByte(i) + zub.TagiduSelectionMaskByte(i);
    if (sum < 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    ReaderIdentity identity;
    identity.firmwareVersion = kFirmwares[size > 0 ? data[0] % 6 : 0];
    CZub zub(identity);

    // The reply: whatever came, the image keeps its length.
    const bool whole = zub.bufToKonfigurationsRegister(input);
    if (zub.image().size() != zub.length() || whole != (input.size() >= zub.length()))
        std::abort();
    readAllFields(zub);

    // The file, through the parameter file as the program loads it.
    IniDocument doc = IniDocument::parse(input);
    CParameterFile::Services services;
    services.presenter = [](const QString &, const QString &, int) { return 1; };
    CParameterFile file(services);
    file.wrFileType = 0x4142;
    file.parameterClass = &zub;
    file.openDocument(doc, size % 2 == 0);
    const qint32 count = file.loadDocument(doc);
    if (count < 0 || count > zub.length())
        std::abort();
    readAllFields(zub);

    // The body written back reads back as the image.
    zub.loadFromDocument(doc);
    const QByteArray image = zub.image();
    zub.saveToDocument(doc, true);
    CZub again(identity);
    if (again.loadFromDocument(IniDocument::parse(doc.toBytes())) != again.length() ||
        again.image() != image)
        std::abort();
    return 0;
}
