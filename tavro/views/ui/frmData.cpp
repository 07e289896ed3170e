/*
 * Shows the data model in a list view and keeps the newest line selected and in sight. The model's
 * row and width signals only note what is pending and start a one-shot timer; followSelection then
 * does the layout and the scroll in one pass. Fonts take effect through applyFont, which also
 * gives the model the row height and text measure that fit the font.
 */
#include "frmData.h"

#include "CIniFile.h"
#include "DataWindowModel.h"
#include "GCommonDialog.h"
#include "mox.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QListView>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

const QString FontSection = QStringLiteral("DataFont");

} // namespace

frmData::frmData(DataWindowModel &model, CIniFile *ini, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_ini(ini)
    , m_list(new QListView(this))
{
    setObjectName(QStringLiteral("frmData"));
    setWindowTitle(model.caption());
    m_list->setObjectName(QStringLiteral("List1"));
    // The view measures one row and uses its size for the others, so a new width needs the
    // relayout in followSelection.
    m_list->setUniformItemSizes(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setModel(&m_model);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);

    QFont font(QStringLiteral("MS Sans Serif"), 12);
    // The default goes in first; loadFont starts from the list's font and leaves it alone without
    // an INI file.
    applyFont(font);
    loadFont();

    m_follow.setSingleShot(true);
    m_follow.setInterval(FollowIntervalMs);
    connect(&m_follow, &QTimer::timeout, this, &frmData::followSelection);
    // Only the last row is kept, and a running timer is not restarted, so a steady stream cannot
    // put the scroll off. Fifty lines within 30 ms give one scroll, to the fiftieth.
    connect(&m_model, &DataWindowModel::selectedRowChanged, this, [this](int row) {
        m_pendingRow = row;
        if (!m_follow.isActive())
            m_follow.start();
    });
    connect(&m_model, &DataWindowModel::horizontalExtentChanged, this, [this](int pixels) {
        // The same width again needs no layout. The start value -1 lets a first real width
        // through.
        if (pixels == m_appliedExtent)
            return;
        m_appliedExtent = pixels;
        m_relayout = true;
        if (!m_follow.isActive())
            m_follow.start();
    });
    connect(&m_model, &DataWindowModel::captionUpdated, this,
            [this] { setWindowTitle(m_model.caption()); });
    connect(m_list, &QListView::doubleClicked, this, [this] { copyToClipBoard(); });
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const Qt::KeyboardModifiers mods =
            QApplication::keyboardModifiers() &
            (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        // With Shift, Ctrl or Alt held the click does nothing.
        if (mods == Qt::NoModifier) {
            raise();
            emit popUpRequested(m_list->viewport()->mapToGlobal(pos));
        }
    });
}

void frmData::followSelection()
{
    // A direct call does the timer's work, so the timer need not fire again.
    m_follow.stop();
    if (m_relayout) {
        // The uniform row size (and with it the scroll extent) is read again.
        m_relayout = false;
        // Must come before scrollTo, which relies on the row sizes.
        m_list->doItemsLayout();
    }
    // The list may have shrunk since the row was noted, and -1 means no row came yet.
    if (m_pendingRow < 0 || m_pendingRow >= m_model.count())
        return;
    const QModelIndex index = m_model.index(m_pendingRow);
    m_list->setCurrentIndex(index);
    m_list->scrollTo(index);
}

void frmData::copyToClipBoard()
{
    const QModelIndex current = m_list->currentIndex();
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->clear();
    // Without a current line the clipboard ends up with an empty text.
    clipboard->setText(current.isValid() ? m_model.lineText(current.row()) : QString());
}

void frmData::applyFont(const QFont &font)
{
    m_list->setFont(font);
    setFont(font);
    // The metrics load the font when first asked: when the list has lines.
    const QFontMetrics metrics(font);
    // The lambdas hold their own copy of the metrics, as the local one ends with this method. A
    // font 16 pixels high gives rows of 18.
    m_model.setRowHeight([metrics] { return metrics.height() + 2; });
    m_model.setMeasure([metrics](const QString &text) { return metrics.horizontalAdvance(text); });
}

void frmData::loadFont()
{
    if (!m_ini)
        return;
    QFont font = m_list->font();
    mox::loadFont(*m_ini, font, FontSection);
    applyFont(font);
}

void frmData::fontDialog()
{
    GCommonDialog dialog;
    QFont font = m_list->font();
    qintptr printer = 0;
    qint32 colour = 0;
    qint32 flags = 0;
    // When the dialog returns false, nothing is applied or saved.
    if (!dialog.VBChooseFont(font, printer, this, colour, 0, 0, flags))
        return;
    if (m_ini)
        mox::saveFont(*m_ini, font, FontSection);
    applyFont(font);
}
