/*
 * Shows the state of m_choice in a list and passes the operator's actions back to it. Dialog first
 * lets m_choice decide alone and opens the window only when that fails. After each search
 * showRadios rebuilds the controls from m_choice; a change of line goes the other way, through
 * lineClicked into select. Connect and Cancel are settled in m_choice first, and the window closes
 * afterwards.
 */
#include "frmUsbConnect.h"

#include "ModLB.h"
#include "StandardIcons.h"
#include "clsWaitCursor.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

frmUsbConnect::frmUsbConnect(modSarn &sarn, modUSB &usb, std::function<bool()> connectionOpen,
                             QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
    , m_choice(sarn, usb, std::move(connectionOpen))
{
    setWindowTitle(QStringLiteral("USB connect"));
    setObjectName(QStringLiteral("frmUsbConnect"));

    m_frame = new QGroupBox(this);
    m_label = new QLabel(m_frame);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->setWordWrap(true);
    m_lbRadios = new QListWidget(m_frame);
    m_lbRadios->setObjectName(QStringLiteral("lbRadios"));
    m_lbRadios->setMinimumSize(320, 140);
    // Runs parallel to lbRadios, row for row. It is hidden and belongs to no layout.
    m_serialNumbers = new QListWidget(this);
    m_serialNumbers->setObjectName(QStringLiteral("ListBoxSerialNumbers"));
    m_serialNumbers->hide();
    m_refresh = new QToolButton(m_frame);
    m_refresh->setObjectName(QStringLiteral("ButtonRefresh"));
    m_refresh->setIcon(standardicons::icon(style(), QStyle::SP_BrowserReload));
    m_refresh->setToolTip(QStringLiteral("click to search for devices"));
    m_cmdOk = new QPushButton(QStringLiteral("Connect"), this);
    m_cmdOk->setObjectName(QStringLiteral("cmdOk"));
    m_cmdOk->setDefault(true);
    m_cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // A button with autoDefault becomes the default when it gets the focus. Turned off, Enter
    // keeps meaning Connect even while Cancel has the focus.
    m_cmdCancel->setAutoDefault(false);

    auto *frameLayout = new QVBoxLayout(m_frame);
    auto *top = new QHBoxLayout;
    top->addWidget(m_label, 1);
    top->addWidget(m_refresh, 0, Qt::AlignTop);
    frameLayout->addLayout(top);
    frameLayout->addWidget(m_lbRadios);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdOk);
    buttons->addWidget(m_cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_frame);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Follows the current row rather than the mouse, so moving through the list with the arrow
    // keys selects as well.
    connect(m_lbRadios, &QListWidget::currentRowChanged, this, &frmUsbConnect::lineClicked);
    connect(m_lbRadios, &QListWidget::itemDoubleClicked, this, &frmUsbConnect::connectClicked);
    connect(m_refresh, &QToolButton::clicked, this, &frmUsbConnect::refresh);
    connect(m_cmdOk, &QPushButton::clicked, this, &frmUsbConnect::connectClicked);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmUsbConnect::cancelClicked);
}

void frmUsbConnect::Dialog(bool autoConnect)
{
    // When start has already chosen, no window appears and bOk is true on return.
    if (m_choice.start(autoConnect))
        return;
    showRadios();
    exec();
}

void frmUsbConnect::showRadios()
{
    m_frame->setTitle(m_choice.frameCaption());
    {
        // Clearing the list can report row -1. Through lineClicked that would reach select and
        // wipe out the selected row before it is read for setCurrentRow below.
        const QSignalBlocker quiet(m_lbRadios);
        m_lbRadios->clear();
        m_serialNumbers->clear();
        const QStringList &lines = m_choice.radioLines();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            auto *item = new QListWidgetItem(lines[i], m_lbRadios);
            item->setData(ModLB::ItemDataRole, m_choice.radioItemData()[i]);
            m_serialNumbers->addItem(m_choice.serialNumbers()[i]);
        }
        m_lbRadios->setCurrentRow(m_choice.selectedRow());
        m_serialNumbers->setCurrentRow(m_choice.selectedRow());
    }
    m_label->setText(m_choice.instruction());
    m_cmdOk->setEnabled(m_choice.connectEnabled());
}

void frmUsbConnect::refresh()
{
    clsWaitCursor wait;
    wait.Show();
    // Paints at once, since the search runs in this thread and no paint event is handled until it
    // returns.
    repaint();
    m_choice.search();
    showRadios();
}

void frmUsbConnect::lineClicked()
{
    m_choice.select(m_lbRadios->currentRow());
    m_serialNumbers->setCurrentRow(m_choice.selectedRow());
    m_cmdOk->setEnabled(m_choice.connectEnabled());
}

void frmUsbConnect::connectClicked()
{
    // With no line selected connect changes nothing, closed stays false and the window stays open.
    m_choice.connect();
    if (m_choice.closed)
        done(QDialog::Accepted);
}

void frmUsbConnect::cancelClicked()
{
    m_choice.cancel();
    done(QDialog::Rejected);
}

void frmUsbConnect::keyPressEvent(QKeyEvent *event)
{
    // Esc does not close this window; Cancel and the close box do.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmUsbConnect::closeEvent(QCloseEvent *event)
{
    // A choice already made or cancelled is left alone; only a close that comes straight from the
    // window counts as Cancel.
    if (!m_choice.closed)
        m_choice.cancel();
    QDialog::closeEvent(event);
}
