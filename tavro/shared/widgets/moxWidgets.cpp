#include "moxWidgets.h"

#include "ModLB.h"
#include "TextBoxFilter.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>

namespace moxWidgets {

void selectComboByItemData(QComboBox *combo, qint32 value, bool useMessage)
{
    for (int i = 0; i < combo->count(); ++i) {
        if (ModLB::comboItemData(combo, i) == value) {
            if (useMessage)
                ModLB::setComboCurSel(combo, static_cast<qint16>(i));
            else
                ModLB::selectComboNotifying(combo, i);
            return;
        }
    }
}

void copyListToCombo(QComboBox *combo, QListWidget *list)
{
    const QSignalBlocker block(combo);
    combo->clear();
    for (int i = 0; i < list->count(); ++i)
        ModLB::appendWithoutSelecting(combo, list->item(i)->text(),
                                      QVariant(ModLB::listItemData(list, i)));
}

void selectAllText(QLineEdit *edit)
{
    edit->setSelection(0, static_cast<int>(edit->text().size()));
}

TextBoxFilter *installSelectAllOnFocus(QLineEdit *edit)
{
    return TextBoxFilter::install(edit, {}, true);
}

} // namespace moxWidgets
