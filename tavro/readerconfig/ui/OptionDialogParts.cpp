/*
 * Builds the frame, lists, boxes and button row from which the option dialogs are put together.
 */
#include "OptionDialogParts.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

namespace optiondialog {

void makeFixedDialog(QDialog *dialog)
{
    dialog->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Works only on a layout that is already set, so call this after building the dialog's
    // contents. The dialog then keeps its layout's size hint.
    if (dialog->layout())
        dialog->layout()->setSizeConstraint(QLayout::SetFixedSize);
}

QComboBox *list(const QStringList &entries, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->addItems(entries);
    // Adding entries to an empty combo box selects the first one; this puts it back to no
    // selection.
    box->setCurrentIndex(-1);
    return box;
}

void select(QComboBox *list, int index)
{
    // With three entries, 0 to 2 select and 3 or -1 clear the selection.
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

QLineEdit *hexBox(int maxLength, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setMaxLength(maxLength);
    // Width grows with the length: two characters give 30 pixels, four give 48.
    box->setFixedWidth(12 + 9 * maxLength);
    return box;
}

QHBoxLayout *okCancelRow(QDialog *dialog, QPushButton **ok, QPushButton **cancel)
{
    *ok = new QPushButton(QStringLiteral("Ok"));
    *cancel = new QPushButton(QStringLiteral("Cancel"));
    (*ok)->setDefault(true);
    QObject::connect(*ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(*cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(*ok);
    row->addWidget(*cancel);
    // The row has no parent yet; the caller must add it to the dialog's layout, which then takes
    // ownership.
    return row;
}

QStringList numbers(int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << QString::number(i);
    return out;
}

} // namespace optiondialog
