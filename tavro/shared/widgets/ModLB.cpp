/*
 * Reads, fills and selects entries of Qt list controls by index, text or stored number. Item data
 * goes through ItemDataRole, and an entry without any reads as 0. Silent paths block the control's
 * signals for their own scope, while notifying paths leave them on and emit the choice signal by
 * hand. The combo box fillers share one append routine that undoes Qt's habit of selecting the
 * first entry. Nothing is kept between calls, so the control itself holds all the state.
 */
#include "ModLB.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace ModLB {

namespace {

constexpr int kHistoryLimit = 1000;

// The leading number of a text (blanks skipped, optional sign, digits and one
// decimal point); 0 when there is none.
double leadingNumber(const QString &text)
{
    int i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    const int start = i;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    // Only the first decimal point belongs to the number, so "1.2.3" reads as 1.2 and "12 V" as
    // 12. A lone sign fails the conversion and gives 0.
    bool point = false;
    while (i < text.size() && (text[i].isDigit() || (!point && text[i] == QLatin1Char('.')))) {
        if (text[i] == QLatin1Char('.'))
            point = true;
        ++i;
    }
    bool ok = false;
    const double v = text.mid(start, i - start).toDouble(&ok);
    return ok ? v : 0.0;
}

// A tag equals a number when it is that number, or a text that is exactly
// that number.
bool tagEquals(const QVariant &tag, qint32 number)
{
    if (!tag.isValid())
        return false;
    if (tag.typeId() == QMetaType::QString) {
        bool ok = false;
        // The whole trimmed text must convert: " 12 " equals 12 but "12 V" does not, although
        // leadingNumber reads 12 from it.
        const double v = tag.toString().trimmed().toDouble(&ok);
        return ok && v == number;
    }
    bool ok = false;
    const double v = tag.toDouble(&ok);
    return ok && v == number;
}

// The loose counterpart of tagEquals: trailing text is ignored, and an item without a tag reads as
// 0.
double tagAsNumber(const QVariant &tag)
{
    if (tag.typeId() == QMetaType::QString)
        return leadingNumber(tag.toString());
    bool ok = false;
    const double v = tag.toDouble(&ok);
    return ok ? v : 0.0;
}

} // namespace

void appendWithoutSelecting(QComboBox *combo, const QString &text, const QVariant &itemData)
{
    // QComboBox selects the first entry added to an empty list; a list keeps
    // its selection (and an edit field its text) when entries are added.
    const QSignalBlocker block(combo);
    // On an empty list this is -1, and restoring it below leaves the box without a selection.
    const int before = combo->currentIndex();
    const QString editText = combo->isEditable() ? combo->currentText() : QString();
    combo->addItem(text, itemData);
    if (combo->currentIndex() != before) {
        combo->setCurrentIndex(before);
        if (combo->isEditable())
            combo->setEditText(editText);
    }
}

qint32 comboItemData(const QComboBox *combo, int index)
{
    return combo->itemData(index, ItemDataRole).toInt();
}

qint32 listItemData(const QListWidget *list, int index)
{
    const QListWidgetItem *item = list->item(index);
    return item ? item->data(ItemDataRole).toInt() : 0;
}

void selectComboNotifying(QComboBox *combo, int index)
{
    // Qt emits activated only for the user's own choice, so it is emitted here as well. Its
    // handlers therefore run even when the entry was already current and setCurrentIndex signalled
    // nothing.
    combo->setCurrentIndex(index);
    if (index >= 0 && index < combo->count())
        emit combo->activated(index);
}

void selectListNotifying(QListWidget *list, int index)
{
    list->setCurrentRow(index);
    // item() returns null for an index outside the list, and then there is no click to report.
    if (QListWidgetItem *item = list->item(index))
        emit list->itemClicked(item);
}

qint32 findListString(QListWidget *list, const QString &text)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().startsWith(text, Qt::CaseInsensitive))
            return i;
    return -1;
}

bool addListUnique(QListWidget *list, const QString &text)
{
    // The whole text must match: a prefix match would take "1234" for the
    // listed "12345678" and lose the shorter entry.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().compare(text, Qt::CaseInsensitive) == 0)
            return false;
    list->addItem(text);
    return true;
}

void addComboHistory(QComboBox *combo, const QString &text)
{
    // Reordering the list is no choice of the operator's.
    // QComboBox would show another entry when the current one is removed (or
    // the first one added); the edit field keeps what the operator typed, and
    // a current entry that moves to the top stays current there.
    const QSignalBlocker block(combo);
    const QString editText = combo->isEditable() ? combo->currentText() : QString();
    const int found = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Must be worked out before the removal, which shifts the indexes and may make another entry
    // current.
    const bool wasCurrent = found >= 0 && found == combo->currentIndex();
    if (found >= 0)
        combo->removeItem(found);
    // Counted after the removal: in a full list of 1000 a known text leaves 999 and can return at
    // the top, while a new text still finds 1000 and is not added.
    if (combo->count() < kHistoryLimit) {
        combo->insertItem(0, text);
        if (wasCurrent)
            combo->setCurrentIndex(0);
    }
    if (combo->isEditable() && combo->currentText() != editText)
        combo->setEditText(editText);
}

void addComboItemWithData(QComboBox *combo, const QString &text, qint32 itemData)
{
    appendWithoutSelecting(combo, text, QVariant(itemData));
}

void setListCurSel(QListWidget *list, qint16 index)
{
    // An index past the end keeps the present selection instead of clearing it.
    if (index >= list->count())
        return;
    const QSignalBlocker block(list);
    if (index < 0) {
        // Qt tracks the current row and the selected rows separately, so both are cleared.
        list->setCurrentRow(-1);
        list->clearSelection();
    } else {
        list->setCurrentRow(index);
    }
}

void setComboCurSel(QComboBox *combo, qint16 index)
{
    if (index >= combo->count())
        return;
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(index < 0 ? -1 : index);
}

void getComboItemData(qint16 &value, QComboBox *combo)
{
    const int index = combo->currentIndex();
    if (index >= 0)
        value = static_cast<qint16>(comboItemData(combo, index));
}

qint32 getComboItemDataOr(QComboBox *combo, qint32 defaultValue)
{
    const int index = combo->currentIndex();
    return index >= 0 ? comboItemData(combo, index) : defaultValue;
}

void fillComboRange(QComboBox *combo, qint16 first, qint16 last, qint16 valueToSelect, bool silent)
{
    {
        // The blocker ends with this block; were it still alive further down, the notifying
        // selection would reach no handler.
        const QSignalBlocker block(combo);
        combo->clear();
        // The counter is an int so that a `last` of 32767 can be passed and the loop ends. With
        // `first` above `last` the box stays empty.
        for (int i = first; i <= last; ++i)
            appendWithoutSelecting(combo, QString::number(i), QVariant(i));
    }
    if (valueToSelect == -1)
        return;
    for (int i = 0; i < combo->count(); ++i) {
        if (comboItemData(combo, i) == valueToSelect) {
            if (silent)
                setComboCurSel(combo, static_cast<qint16>(i));
            else
                selectComboNotifying(combo, i);
            return;
        }
    }
}

void selectListByItemData(QListWidget *list, qint32 itemData, bool silent)
{
    for (int i = 0; i < list->count(); ++i) {
        if (listItemData(list, i) == itemData) {
            if (silent)
                setListCurSel(list, static_cast<qint16>(i));
            else
                selectListNotifying(list, i);
            return;
        }
    }
}

void selectListViewByTag(QTreeWidget *view, qint32 number)
{
    const QSignalBlocker block(view);
    // Stops at the first item whose tag reads as the number, so items after it keep the selected
    // state they had.
    for (int i = 0; i < view->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = view->topLevelItem(i);
        const QVariant tag = item->data(0, ItemDataRole);
        item->setSelected(tagEquals(tag, number));
        if (tagAsNumber(tag) == number) {
            // NoUpdate moves only the current item; the default would also change the selection
            // that setSelected has just decided.
            view->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
            return;
        }
    }
    view->setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
}

void makeEditable(QComboBox *combo)
{
    // This comes first because it creates the line edit together with Qt's default completer,
    // which the next call then removes.
    combo->setEditable(true);
    combo->setCompleter(nullptr);
}

void limitComboText(QComboBox *combo, qint16 maximumLength)
{
    QLineEdit *edit = combo->lineEdit();
    if (!edit)
        return;
    // 32767 is QLineEdit's own default maximum.
    edit->setMaxLength(maximumLength > 0 ? maximumLength : 32767);
}

qint32 listViewSelectedCount(QTreeWidget *view)
{
    return static_cast<qint32>(view->selectedItems().size());
}

} // namespace ModLB
