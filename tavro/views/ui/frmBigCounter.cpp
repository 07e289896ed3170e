/*
 * Mirrors the data model's count text in one large label. The model's captionUpdated signal makes
 * the label fetch countText() again, so this window never counts anything itself. The INI file may
 * be null; settings then change in memory but are neither loaded nor saved.
 */
#include "frmBigCounter.h"

#include "CIniFile.h"
#include "DataWindowModel.h"
#include "GCommonDialog.h"
#include "modBigCounter.h"
#include "mox.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

const QString FontSection = QStringLiteral("BigCounterFont");

} // namespace

frmBigCounter::frmBigCounter(DataWindowModel &model, modBigCounter &counter, CIniFile *ini,
                             QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_counter(counter)
    , m_ini(ini)
    , m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("frmBigCounter"));
    setWindowTitle(QStringLiteral("Number of Identified Tags"));
    m_text->setObjectName(QStringLiteral("Text1"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setContextMenuPolicy(Qt::CustomContextMenu);
    QFont font = m_text->font();
    // The default size, set before the stored font is loaded so that the stored one can replace
    // it.
    font.setPointSize(36);
    if (m_ini)
        mox::loadFont(*m_ini, font, FontSection);
    m_text->setFont(font);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
    // The count can be pushed at any time; while this window exists it shows.
    connect(&m_model, &DataWindowModel::captionUpdated, this,
            [this] { setText(m_model.countText()); });
    // The position arrives relative to the label, while the popup needs screen coordinates.
    connect(m_text, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        raise();
        emit popUpRequested(m_text->mapToGlobal(pos));
    });
    // The signal reports later changes only, so the first text is fetched here.
    setText(m_model.countText());
}

QString frmBigCounter::text() const
{
    return m_text->text();
}

void frmBigCounter::setText(const QString &text)
{
    m_text->setText(text);
}

void frmBigCounter::mnuShowNumReadsClick()
{
    // The switch must be flipped before setCaption, which refreshes the count under the new
    // setting.
    m_counter.showNumReads = !m_counter.showNumReads;
    if (m_ini)
        m_counter.saveBigCounterSettings(*m_ini);
    m_model.setCaption();
}

void frmBigCounter::fontDialog()
{
    GCommonDialog dialog;
    QFont font = m_text->font();
    qintptr printer = 0;
    qint32 colour = 0;
    qint32 flags = 0;
    // When the dialog returns false, both the label and the stored font stay as they were.
    if (!dialog.VBChooseFont(font, printer, this, colour, 0, 0, flags))
        return;
    m_text->setFont(font);
    if (m_ini)
        mox::saveFont(*m_ini, font, FontSection);
}
