#include "ReaderStatusPanelWidget.h"

#include "ReaderStatusPanel.h"
#include "StandardIcons.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace {

void showValue(QLabel *label, const QString &text, bool alarm)
{
    label->setText(text);
    label->setStyleSheet(alarm ? QStringLiteral("color: #FF0000; font-weight: bold;")
                               : QStringLiteral("color: #008000; font-weight: normal;"));
}

constexpr int PictureSize = 32;

// The widest text a value label can show (the noise difference of two
// 16-bit words); the value column keeps this width, so the picture does not
// move whenever the values come and go.
const QString WidestValue = QStringLiteral("-65535");

// The error text is red on black while there is one; empty, the label shows
// nothing at all.
const QString ErrorStyle = QStringLiteral("color: #FF0000; background: black; font-weight: bold;");

int boldWidth(const QLabel *label, const QString &text)
{
    QFont bold = label->font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(text);
}

} // namespace

ReaderStatusPanelWidget::ReaderStatusPanelWidget(ReaderStatusPanel &panel,
                                                 std::function<void()> refresh, QWidget *parent)
    : QWidget(parent)
    , m_panel(panel)
{
    setObjectName(QStringLiteral("picReaderStatus"));
    // The frame keeps the width of its contents at the left of the strip,
    // however wide the main window is: each value stays beside its caption.
    auto *frame = new QGroupBox(QStringLiteral("reader status"), this);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    outer->addStretch(1);
    auto *grid = new QGridLayout(frame);
    for (int i = 0; i < 7; ++i) {
        m_labels[i] = new QLabel;
        m_labels[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
    }
    m_labels[0]->setText(QStringLiteral("power"));
    m_labels[3]->setText(QStringLiteral("temp."));
    // The captions' column has room for the noise caption, bold with its
    // alarm, before the first status brings it.
    m_labels[5]->setMinimumWidth(boldWidth(m_labels[5], ReaderStatusPanel::NoiseCaption));
    for (int i : {1, 2, 4})
        m_labels[i]->setMinimumWidth(boldWidth(m_labels[i], WidestValue));
    m_image = new QLabel;
    m_image->setObjectName(QStringLiteral("imgStatus"));
    m_image->setFixedSize(PictureSize, PictureSize);
    m_refresh = new QPushButton(QStringLiteral("refresh"));
    m_refresh->setObjectName(QStringLiteral("ButtonRefreshReaderStatusAnzeige"));
    connect(m_refresh, &QPushButton::clicked, this, [refresh = std::move(refresh)] {
        if (refresh)
            refresh();
    });
    grid->addWidget(m_labels[0], 0, 0);
    grid->addWidget(m_labels[1], 0, 1);
    grid->addWidget(m_labels[3], 1, 0);
    grid->addWidget(m_labels[2], 1, 1);
    grid->addWidget(m_labels[5], 2, 0);
    grid->addWidget(m_labels[4], 2, 1);
    grid->addWidget(m_image, 0, 2, 2, 1);
    // As wide as its text.
    grid->addWidget(m_labels[6], 3, 0, 1, 3, Qt::AlignLeft);
    grid->addWidget(m_refresh, 2, 2);
    // The panel's owner may follow its changes too (the clear timer).
    m_previousChanged = m_panel.changed;
    m_panel.changed = [this] {
        if (m_previousChanged)
            m_previousChanged();
        refreshView();
    };
    refreshView();
}

ReaderStatusPanelWidget::~ReaderStatusPanelWidget()
{
    m_panel.changed = m_previousChanged;
}

QLabel *ReaderStatusPanelWidget::valueLabel(int index) const
{
    return m_labels[index];
}

void ReaderStatusPanelWidget::refreshView()
{
    showValue(m_labels[1], m_panel.power.text, m_panel.power.alarm);
    showValue(m_labels[2], m_panel.temperature.text, m_panel.temperature.alarm);
    showValue(m_labels[4], m_panel.noise.text, m_panel.noise.alarm);
    m_labels[5]->setText(m_panel.noiseCaption);
    QFont f = m_labels[5]->font();
    f.setBold(m_panel.noiseCaptionBold);
    m_labels[5]->setFont(f);
    m_labels[6]->setText(m_panel.errorText);
    m_labels[6]->setStyleSheet(m_panel.errorText.isEmpty() ? QString() : ErrorStyle);
    m_errorPicture = m_panel.errorPicture;
    if (isVisible())
        showPicture();
}

void ReaderStatusPanelWidget::showEvent(QShowEvent *event)
{
    showPicture();
    QWidget::showEvent(event);
}

void ReaderStatusPanelWidget::showPicture()
{
    if (m_pictureOnLabel == int(m_errorPicture))
        return;
    m_pictureOnLabel = int(m_errorPicture);
    const QStyle::StandardPixmap icon =
        m_errorPicture ? QStyle::SP_MessageBoxCritical : QStyle::SP_DialogApplyButton;
    m_image->setPixmap(standardicons::icon(style(), icon).pixmap(PictureSize, PictureSize));
}
