/*
 * Lists a file's properties as label and value pairs and shows them in a form with a Close button.
 * The static rows builds the list without any widget and the constructor makes one form row of
 * each pair, so a new property belongs in rows.
 */
#include "FilePropertiesDialog.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace {

QString dateText(const QDateTime &t)
{
    return t.isValid() ? QLocale::system().toString(t, QLocale::LongFormat) : QStringLiteral("-");
}

} // namespace

QList<QPair<QString, QString>> FilePropertiesDialog::rows(const modApi::FileProperties &p)
{
    QList<QPair<QString, QString>> out;
    out.append({tr("File:"), p.path});
    // A missing file gets just its path and this status; size, dates and version are left out.
    if (!p.exists) {
        out.append({tr("Status:"), tr("file not found")});
        return out;
    }
    out.append({tr("Size:"),
                tr("%1 bytes").arg(QLocale::system().toString(static_cast<qlonglong>(p.size)))});
    out.append({tr("Created:"), dateText(p.created)});
    out.append({tr("Modified:"), dateText(p.modified)});
    out.append({tr("Accessed:"), dateText(p.accessed)});
    if (!p.version.isEmpty())
        out.append({tr("File version:"), p.version});
    return out;
}

FilePropertiesDialog::FilePropertiesDialog(const modApi::FileProperties &properties,
                                           QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Properties of %1").arg(QFileInfo(properties.path).fileName()));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    for (const auto &[label, value] : rows(properties)) {
        auto *valueLabel = new QLabel(value, this);
        valueLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Plain text keeps a path or version that looks like markup from being rendered as rich
        // text.
        valueLabel->setTextFormat(Qt::PlainText);
        form->addRow(label, valueLabel);
    }
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role, so the box reports it through rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);
}
