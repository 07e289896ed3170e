#include "TransponderUi.h"

#include "CIniFile.h"

#include <QComboBox>

namespace transponderui {

void fillCombo(QComboBox *combo, const QList<mox::ListEntry> &list, int index)
{
    combo->clear();
    for (const auto &e : list)
        combo->addItem(e.text, int(e.itemData));
    combo->setCurrentIndex(mox::chooseIndex(int(list.size()), index));
}

mox::ReaderFamily readerFamily(qint32 deviceType, const CIniFile &ini)
{
    mox::ReaderFamily family;
    family.deviceType = deviceType;
    family.oldTagTypes =
        ini.GetNumber(QStringLiteral("Boj"), QStringLiteral("oldTagTypes"), 0) != 0;
    return family;
}

qint32 maxNumBlocks(const CIniFile &ini)
{
    return ini.GetNumber(QStringLiteral("Options"), QStringLiteral("MaxNumBlocks"), 0);
}

bool selectByItemData(QComboBox *combo, int code)
{
    const int i = combo->findData(code);
    if (i < 0)
        return false;
    combo->setCurrentIndex(i);
    return true;
}

} // namespace transponderui
