#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QHBoxLayout;
class QPushButton;
class QDialog;
class QLineEdit;
class QWidget;

// Small pieces the option dialogs share.
namespace optiondialog {
// The frame of the option dialogs: fixed, no minimise or maximise button,
// not in the task bar, centred over the owner.
void makeFixedDialog(QDialog *dialog);
QComboBox *list(const QStringList &entries, QWidget *parent = nullptr);
// Selects `index` when the list has it (else nothing is selected).
void select(QComboBox *list, int index);
QLineEdit *hexBox(int maxLength, QWidget *parent = nullptr);
// "Ok" (default button, accepts) and "Cancel" (rejects), right-aligned.
QHBoxLayout *okCancelRow(QDialog *dialog, QPushButton **ok, QPushButton **cancel);
// "0" to "n-1".
QStringList numbers(int n);
} // namespace optiondialog
