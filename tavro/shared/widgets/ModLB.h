#pragma once

#include <QString>
#include <QVariant>
#include <QtGlobal>

class QComboBox;
class QListWidget;
class QTreeWidget;

// Functions on the list controls of the windows: list boxes (QListWidget),
// combo boxes (QComboBox) and list views (QTreeWidget, items counted from 1).
//
// Every entry carries a 32-bit item data in ModLB::ItemDataRole (0 when none
// was set); a list-view item carries its tag (text or number) there in
// column 0.
//
// Selecting is either silent or notifying. Silent selection changes the
// selection with the control's signals blocked, so no selection handler
// runs. Notifying selection runs the handlers as an operator's choice would:
// the control's current-change signal (when the selection changes) and its
// choice signal (QComboBox::activated, QListWidget::itemClicked).
namespace ModLB {

constexpr int ItemDataRole = Qt::UserRole;

// Index of the first entry whose text begins with `text`, case-insensitive
// (a prefix match: "com1" finds "COM10"); -1 when none.
qint32 findListString(QListWidget *list, const QString &text);
// Adds `text` at the end unless an entry of exactly that text (ignoring case)
// is there already; true when it was added.
bool addListUnique(QListWidget *list, const QString &text);
// Most-recent-first history: an entry of exactly this text (case-sensitive)
// moves to the top; a new text goes to the top while there are fewer than
// 1000 entries and is refused after that.
void addComboHistory(QComboBox *combo, const QString &text);
void addComboItemWithData(QComboBox *combo, const QString &text, qint32 itemData);
// Silent selection of an index below the entry count (-1 clears it).
void setListCurSel(QListWidget *list, qint16 index);
void setComboCurSel(QComboBox *combo, qint16 index);
// The selected entry's item data into `value`; unchanged when nothing is
// selected.
void getComboItemData(qint16 &value, QComboBox *combo);
qint32 getComboItemDataOr(QComboBox *combo, qint32 defaultValue);
// Fills the combo box with first..last (text and item data), then selects the
// entry of `valueToSelect` unless it is -1, silently or notifying.
void fillComboRange(QComboBox *combo, qint16 first, qint16 last, qint16 valueToSelect, bool silent);
void selectListByItemData(QListWidget *list, qint32 itemData, bool silent);
// Marks the items whose tag equals `number` selected and the others before
// the first whose tag reads as that number unselected; that item becomes the
// current one (none when no item matches).
void selectListViewByTag(QTreeWidget *view, qint32 number);
// Makes the combo box editable without completion: the text the operator
// types is the text the box holds (Qt would complete it inline to the first
// entry it begins). Every editable combo box of Tavro is made here.
void makeEditable(QComboBox *combo);
// Limits the edit field of an editable combo box; 0 or less lifts the limit.
void limitComboText(QComboBox *combo, qint16 maximumLength);
qint32 listViewSelectedCount(QTreeWidget *view);

// The item data of entry `index`.
qint32 comboItemData(const QComboBox *combo, int index);
qint32 listItemData(const QListWidget *list, int index);
// Appends an entry without selecting it (QComboBox would select the first
// entry of an empty list), signals blocked.
void appendWithoutSelecting(QComboBox *combo, const QString &text, const QVariant &itemData);
// Notifying selection of one entry.
void selectComboNotifying(QComboBox *combo, int index);
void selectListNotifying(QListWidget *list, int index);

} // namespace ModLB
