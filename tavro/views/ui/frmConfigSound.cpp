/*
 * Lets the user edit the sound settings in a SoundConfigModel and shows the model's lines in a
 * list. Edit and Clear change the model and then refill the list from it, so the list holds no
 * data of its own. Save copies the check box into the model, writes it and accepts; Cancel rejects
 * without saving. List row numbers serve as the model's indexes, so the list must keep the model's
 * order.
 */
#include "frmConfigSound.h"

#include "GCommonDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

frmConfigSound::frmConfigSound(CIniFile &ini, SoundEvents &sounds, QWidget *parent)
    : QDialog(parent)
    , m_model(ini, sounds)
    , m_list(new QListWidget(this))
    , m_chkSound(new QCheckBox(QStringLiteral("Use Sounds"), this))
{
    setObjectName(QStringLiteral("frmConfigSound"));
    setWindowTitle(QStringLiteral("sound configuration"));
    m_list->setObjectName(QStringLiteral("List1"));
    m_list->setFont(QFont(QStringLiteral("Courier New"), 8));
    m_list->setMinimumWidth(420);
    m_chkSound->setObjectName(QStringLiteral("chkSound"));

    auto *play = new QPushButton(QStringLiteral("Play"), this);
    auto *edit = new QPushButton(QStringLiteral("Edit"), this);
    auto *clear = new QPushButton(QStringLiteral("Clear"), this);
    auto *save = new QPushButton(QStringLiteral("Save"), this);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    play->setObjectName(QStringLiteral("cmdPlay"));
    edit->setObjectName(QStringLiteral("cmdEdit"));
    clear->setObjectName(QStringLiteral("cmdClear"));
    save->setObjectName(QStringLiteral("cmdSave"));
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    // Return in the dialog presses Save.
    save->setDefault(true);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(play);
    buttons->addWidget(edit);
    buttons->addWidget(clear);
    buttons->addWidget(m_chkSound);
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    connect(play, &QPushButton::clicked, this, &frmConfigSound::cmdPlay_Click);
    connect(edit, &QPushButton::clicked, this, &frmConfigSound::cmdEdit_Click);
    connect(clear, &QPushButton::clicked, this, &frmConfigSound::cmdClear_Click);
    connect(save, &QPushButton::clicked, this, &frmConfigSound::cmdSave_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The signal carries the clicked item, which Qt drops because the slot takes no argument. The
    // slot looks up the selected row instead.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &frmConfigSound::cmdPlay_Click);

    // Load first: the check box and the list below are filled from the model.
    m_model.load();
    m_chkSound->setChecked(m_model.useSounds);
    fillList();
}

void frmConfigSound::fillList()
{
    // Clearing the list loses the current row, so it is put back afterwards. After editing row 6,
    // row 6 is current again; -1 means there was none and sets nothing.
    const int row = m_list->currentRow();
    m_list->clear();
    for (const SoundConfigModel::Line &line : m_model.lines())
        m_list->addItem(line.text);
    if (row >= 0)
        m_list->setCurrentRow(row);
}

int frmConfigSound::selectedRow() const
{
    // An item can be current without being selected, so both are checked. The result is -1 when
    // nothing is selected.
    const QListWidgetItem *item = m_list->currentItem();
    return item && item->isSelected() ? m_list->row(item) : -1;
}

void frmConfigSound::cmdPlay_Click()
{
    // Unlike Edit and Clear, this hands -1 on to the model when no row is selected.
    m_model.play(selectedRow());
}

void frmConfigSound::cmdEdit_Click()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    GCommonDialog dialog;
    QString fileName;
    QString fileTitle;
    bool readOnly = false;
    // Label and pattern pairs, separated by bars.
    QString filter = QStringLiteral("WAVE-Files (*.wav)|*.wav|All (*.*)| *.*");
    qint32 filterIndex = 1;
    qint32 flags = 0;
    // A cancelled dialog and an empty name both leave the event's file unchanged.
    if (!dialog.VBGetOpenFileName(fileName, fileTitle, true, false, readOnly, true, filter,
                                  filterIndex, QString(), QStringLiteral("load sound"), QString(),
                                  this, flags) ||
        fileName.isEmpty())
        return;
    m_model.setFile(row, fileName);
    fillList();
}

void frmConfigSound::cmdClear_Click()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    m_model.clear(row);
    fillList();
}

void frmConfigSound::cmdSave_Click()
{
    // Clicking the check box does not touch the model; its state is taken over here, before the
    // save.
    m_model.useSounds = m_chkSound->isChecked();
    m_model.save();
    accept();
}
