// Configuration files and configuration reply texts into the HF/LF register,
// then through the settings window's model (show, rules, checks, pack).

#include "ConfigFile.h"
#include "ConfigurationRegister.h"
#include "ReaderSettingsModel.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    ConfigurationRegister reg;
    ConfigFile::fromFileBytes(bytes, reg);
    reg.configFromBytes(bytes);
    const QString text = QString::fromLatin1(bytes);
    reg.configFromHexText(text, false);
    reg.configFromHexText(text, true);
    ReaderSettingsModel model;
    model.show(reg);
    model.controls().triggerTime = text.left(8);
    const qint32 type = size > 1 ? qint32(0x2000 | data[0]) : 0x2026;
    model.applyDeviceRules(type, size > 2 ? data[1] << 8 | data[2] : 0, size % 2 == 0, true);
    model.check(type);
    model.pack(reg, type);
    return 0;
}
