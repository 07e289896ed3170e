#include "ReaderStatusPanelWidget.h"

#include "ReaderStatusPanel.h"
#include "StandardIcons.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

void showValue(QLabel *label, const QString &text, bool alarm)
{
    label->setText(text);
    label->setStyleSheet(alarm ? QStringLiteral("color: #FF0000; font-weight: bold;")
                               : QStringLiteral("color: #008000; font-weight: normal;"));
}

constexpr int PictureSize = 32;

} // namespace

ReaderStatusPanelWidget::ReaderStatusPanelWidget(ReaderStatusPanel &panel,
                                                 std::function<void()> refresh, QWidget *parent)
    : QWidget(parent)
    , m_panel(panel)
{
    setObjectName(QStringLiteral("picReaderStatus"));
    auto *frame = new QGroupBox(QStringLiteral("reader status"), this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto *grid = new QGridLayout(frame);
    for (int i = 0; i < 7; ++i) {
        m_labels[i] = new QLabel;
        m_labels[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
    }
    m_labels[0]->setText(QStringLiteral("power"));
    m_labels[3]->setText(QStringLiteral("temp."));
    m_labels[6]->setStyleSheet(
        QStringLiteral("color: #FF0000; background: black; font-weight: bold;"));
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
    grid->addWidget(m_labels[6], 3, 0, 1, 3);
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
