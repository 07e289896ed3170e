/*
 * Runs a COM port scan in two steps: scan first, then choose which ports to save. The rows in
 * m_scan are the data and the tree mirrors them by index, so item i has to stand for rows[i].
 * While scanning, updateRows() follows the last row; afterwards showRows() rebuilds the whole
 * list. Ticks made by the operator return through rowChanged(), which m_filling silences while the
 * code itself writes to the list. Saving then works from m_scan, not from the tree.
 */
#include "frmPortCheck.h"

#include "CIniFile.h"
#include "ProgramTitle.h"
#include "clsWaitCursor.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// The settings file and the probe are kept as references and must outlive the dialog.
frmPortCheck::frmPortCheck(CIniFile &ini, PortProbe &probe, int maxComPort,
                           std::function<bool(int)> inComMenu, QWidget *parent)
    : QDialog(parent)
    , m_ini(ini)
    , m_probe(probe)
    , m_maxComPort(maxComPort)
    , m_inComMenu(std::move(inComMenu))
{
    setObjectName(QStringLiteral("frmPortCheck"));
    setWindowTitle(programTitle() + QStringLiteral(" : ComPortScanner"));

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lvPorts"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("ComPort"), QStringLiteral("Status")});

    m_step1 = new QGroupBox(QStringLiteral("Step 1 of 2"), this);
    m_step1->setObjectName(QStringLiteral("fraStep1"));
    m_lblStep1 = new QLabel(m_step1);
    m_lblStep1->setObjectName(QStringLiteral("lblStep1"));
    m_cmdScan = new QPushButton(QStringLiteral("Start Scan"), m_step1);
    m_cmdScan->setObjectName(QStringLiteral("cmdScan"));
    m_cmdScan->setDefault(true);
    auto *step1Layout = new QVBoxLayout(m_step1);
    step1Layout->addWidget(m_lblStep1);
    step1Layout->addWidget(m_cmdScan, 0, Qt::AlignRight);

    m_step2 = new QGroupBox(QStringLiteral("Step 2 of 2"), this);
    m_step2->setObjectName(QStringLiteral("fraStep2"));
    m_lblStep2 = new QLabel(m_step2);
    m_lblStep2->setObjectName(QStringLiteral("lblStep2"));
    m_cmdSave = new QPushButton(QStringLiteral("Save"), m_step2);
    m_cmdSave->setObjectName(QStringLiteral("cmdSave"));
    auto *step2Layout = new QVBoxLayout(m_step2);
    step2Layout->addWidget(m_lblStep2);
    step2Layout->addWidget(m_cmdSave, 0, Qt::AlignRight);
    m_step2->setVisible(false);

    m_cmdClose = new QPushButton(QStringLiteral("Close"), this);
    m_cmdClose->setObjectName(QStringLiteral("cmdClose"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cmdClose);

    // The step-2 frame takes the place of the step-1 frame.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_step1);
    layout->addWidget(m_step2);
    layout->addLayout(buttons);

    m_lblStep1->setText(QStringLiteral("Click [start scan] to search for serial ports.\n"
                                       "This make take several minutes."));
    connect(m_cmdScan, &QPushButton::clicked, this, &frmPortCheck::startScanClicked);
    connect(m_cmdSave, &QPushButton::clicked, this, &frmPortCheck::saveClicked);
    // Esc rejects the dialog as Close does.
    connect(m_cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    // itemChanged also fires for changes made by code, which is why the filling methods set
    // m_filling.
    connect(m_list, &QTreeWidget::itemChanged, this, &frmPortCheck::rowChanged);
    enableButtons(true);
    resize(360, 420);
}

void frmPortCheck::enableButtons(bool enabled)
{
    m_cmdScan->setEnabled(enabled);
    m_cmdClose->setEnabled(enabled);
    m_step1->setEnabled(enabled);
    m_lblStep1->setEnabled(enabled);
    // Save needs the scan's consent as well, so this has to run again whenever a tick changes.
    m_cmdSave->setEnabled(enabled && m_scan.saveEnabled());
}

void frmPortCheck::showRows()
{
    // Without the guard, setFlags() on a new, still unticked item would reach rowChanged() and
    // clear rows[i].checked before the line that reads it, losing the tick.
    m_filling = true;
    m_list->clear();
    for (const PortCheckScan::Row &row : m_scan.rows) {
        // Passing the list as parent appends the item, which keeps the items in the order of the
        // rows.
        auto *item = new QTreeWidgetItem(m_list, {row.text, row.status});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, row.checked ? Qt::Checked : Qt::Unchecked);
        item->setData(0, Qt::UserRole, row.tag);
    }
    m_filling = false;
}

void frmPortCheck::updateRows()
{
    m_filling = true;
    // Surplus items go from the end, so the remaining indexes still match. takeTopLevelItem()
    // hands over ownership, hence the delete.
    while (m_list->topLevelItemCount() > m_scan.rows.size())
        delete m_list->takeTopLevelItem(m_list->topLevelItemCount() - 1);
    // With 2 items and 3 rows, one blank item is added at index 2 and filled below. Had several
    // rows arrived at once, only the last would get its text until showRows() runs.
    for (qsizetype i = m_list->topLevelItemCount(); i < m_scan.rows.size(); ++i) {
        auto *item = new QTreeWidgetItem(m_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    }
    // Only the last row changes while the scan runs.
    if (!m_scan.rows.isEmpty()) {
        const PortCheckScan::Row &row = m_scan.rows.last();
        QTreeWidgetItem *item = m_list->topLevelItem(m_list->topLevelItemCount() - 1);
        item->setText(0, row.text);
        item->setText(1, row.status);
        item->setCheckState(0, row.checked ? Qt::Checked : Qt::Unchecked);
        item->setData(0, Qt::UserRole, row.tag);
    }
    m_filling = false;
}

void frmPortCheck::rowChanged(QTreeWidgetItem *item)
{
    if (m_filling)
        return;
    // The index is -1 for an item that is not at top level; the check also covers a list longer
    // than the rows.
    const int i = m_list->indexOfTopLevelItem(item);
    if (i < 0 || i >= m_scan.rows.size())
        return;
    m_scan.rows[i].checked = item->checkState(0) == Qt::Checked;
    enableButtons(true);
}

void frmPortCheck::scanPorts()
{
    m_list->clear();
    m_list->setEnabled(false);
    // The scan lets no other events run; each row is drawn as it changes.
    m_scan.scanPorts(m_maxComPort, m_probe, m_inComMenu, [this] {
        // repaint() draws immediately, whereas update() would wait for an event loop that does not
        // run during the scan.
        updateRows();
        m_list->repaint();
    });
    // Rebuilds everything from the final rows, because updateRows() refreshed only the last one at
    // each change.
    showRows();
    m_list->setEnabled(true);
    m_list->repaint();
}

void frmPortCheck::startScanClicked()
{
    // Disabled before the scan and enabled after it, when saveEnabled() can judge the finished
    // rows.
    enableButtons(false);
    {
        // The inner block destroys the wait object before the buttons come back and step 2
        // appears.
        clsWaitCursor wait;
        wait.Show();
        scanPorts();
    }
    enableButtons(true);
    showStep2();
}

void frmPortCheck::showStep2()
{
    m_lblStep2->setText(m_scan.step2Hint());
    m_step1->setVisible(false);
    m_step2->setVisible(true);
    // The default moves along with the step, so Enter now saves instead of pressing the hidden
    // scan button.
    m_cmdScan->setDefault(false);
    m_cmdSave->setDefault(true);
}

void frmPortCheck::savePorts()
{
    m_scan.savePorts(m_ini, m_maxComPort);
}

void frmPortCheck::saveClicked()
{
    // The ports are stored before the dialog closes, and the notice comes last. It is optional:
    // calling an empty std::function would throw.
    savePorts();
    accept();
    if (savedNotice)
        savedNotice();
}
