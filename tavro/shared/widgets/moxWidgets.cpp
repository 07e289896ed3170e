/*
 * Thin glue between Qt controls and the shared helpers: combo entries are matched and copied
 * through ModLB, key filtering goes to TextBoxFilter, and fonts pass through mox.
 */
#include "moxWidgets.h"

#include "ModLB.h"
#include "TextBoxFilter.h"
#include "mox.h"

#include <QComboBox>
#include <QFont>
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
    // Clearing and refilling would otherwise emit index changes. The block lasts until return, so
    // a caller that wants a notification selects an entry afterwards.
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
    // No key filter is given; the flag alone asks for the selection.
    return TextBoxFilter::install(edit, {}, true);
}

TextBoxFilter *installHexKeyFilter(QLineEdit *edit)
{
    return TextBoxFilter::install(edit, &mox::hexKeyFilter, false);
}

void saveControlFont(CIniFile &ini, const QWidget *control, const QString &sectionName)
{
    mox::saveFont(ini, control->font(), sectionName);
}

void loadControlFont(CIniFile &ini, QWidget *control, const QString &sectionName)
{
    // font() gives a copy, so the loaded values reach the control only through setFont.
    QFont font = control->font();
    mox::loadFont(ini, font, sectionName);
    control->setFont(font);
}

} // namespace moxWidgets
