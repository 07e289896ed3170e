/*
 * Shows two check boxes over a private copy of the reader options. A click changes only that copy;
 * accept() writes it over the caller's record and saves it, while Cancel or the title bar's close
 * drops it.
 */
#include "frmReaderOptions.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

// `options` and `ini` are kept as references and must outlive the dialog. The copy is taken here
// once, so Ok overwrites a change made to the record in the meantime.
frmReaderOptions::frmReaderOptions(ReaderOptions &options, CIniFile &ini, QWidget *owner)
    : QDialog(owner)
    , m_options(options)
    , m_ini(ini)
    , m_working(options)
{
    setWindowTitle(QStringLiteral("reader options"));
    auto *layout = new QVBoxLayout(this);
    auto *frame = new QGroupBox(QStringLiteral("protocol"));
    auto *inner = new QVBoxLayout(frame);
    chkStatusByte = new QCheckBox(QStringLiteral("reader transmits statusbyte"));
    chkRecordId = new QCheckBox(QStringLiteral("reader transmits record ID"));
    chkStatusByte->setChecked(m_working.TransmitsStatusByte);
    chkRecordId->setChecked(m_working.TransmitsRecordId);
    inner->addWidget(chkStatusByte);
    inner->addWidget(chkRecordId);
    layout->addWidget(frame);
    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("Ok"));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    // Neither button answers Enter or Esc.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(chkStatusByte, &QCheckBox::clicked, this,
            [this](bool on) { m_working.TransmitsStatusByte = on; });
    connect(chkRecordId, &QCheckBox::clicked, this,
            [this](bool on) { m_working.TransmitsRecordId = on; });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmReaderOptions::accept()
{
    // The record is assigned first because save() is called on it, not on the working copy.
    m_options = m_working;
    m_options.save(m_ini);
    QDialog::accept();
}

void frmReaderOptions::keyPressEvent(QKeyEvent *event)
{
    // Neither Enter nor Esc closes this dialog: only its buttons do.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        // Stopping here keeps the key from QDialog, whose own handler would reject on Esc.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
