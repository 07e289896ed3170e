/*
 * Builds the button dialog in its constructor and keeps the edited values in the line edits, from
 * which caption() and command() return them after it closes. Choosing a preset overwrites both
 * fields.
 */
#include "frmButton.h"

#include "ButtonPresets.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

frmButton::frmButton(bool busMode, const QString &caption, const QString &command, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("button configuration"));
    txtCaption = new QLineEdit(caption, this);
    txtCommand = new QLineEdit(command, this);
    cbCommand = new QComboBox(this);
    const QList<ButtonPreset> presets = buttonPresets(busMode);
    for (const ButtonPreset &p : presets)
        cbCommand->addItem(p.description, p.command);
    // No preset starts out selected, so the combo box does not suggest that the current command
    // came from one.
    cbCommand->setCurrentIndex(-1);
    // activated comes from a user's choice and not from setCurrentIndex, so the button's own
    // caption and command survive construction.
    connect(cbCommand, &QComboBox::activated, this, [this](int index) {
        txtCommand->setText(cbCommand->itemData(index).toString());
        txtCaption->setText(cbCommand->itemText(index));
        txtCaption->setFocus();
    });
    // Commands are typed in capitals.
    connect(txtCommand, &QLineEdit::textEdited, this, [this](const QString &text) {
        // setText puts the cursor at the end, so the position is restored for typing in mid-text.
        // It does not emit textEdited, so this handler is not entered again.
        const int pos = txtCommand->cursorPosition();
        txtCommand->setText(text.toUpper());
        txtCommand->setCursorPosition(pos);
    });

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        m_accepted = true;
        hide();
        done(QDialog::Accepted);
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("presets"), cbCommand);
    form->addRow(QStringLiteral("caption"), txtCaption);
    form->addRow(QStringLiteral("command"), txtCommand);
    form->addRow(buttons);
    // Room for a list of commands with their repeat counts and intervals.
    setMinimumWidth(MinimumWidth);
}

QString frmButton::caption() const
{
    return txtCaption->text();
}

QString frmButton::command() const
{
    return txtCommand->text();
}
