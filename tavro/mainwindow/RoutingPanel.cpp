/*
 * Builds the panel's row of widgets and keeps it in step with RoutingPanelModel. A click on the
 * check box goes through chkRoutingClicked to the model, and apply() then copies the model's state
 * back onto the widgets. A selected address goes straight to the model, while the timer calls
 * tick(), which refreshes just the caption. Right clicks arrive either through the caption's event
 * filter or through mouseReleaseEvent and leave through two callbacks, which may be unset.
 */
#include "RoutingPanel.h"

#include "RoutingPanelModel.h"
#include "StandardIcons.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QStyle>

namespace {

// The caption's font size: 13.5 points.
constexpr qreal CaptionPointSize = 13.5;
// The address list shows its entries in four columns.
constexpr int AddressColumns = 4;
constexpr int AddressColumnWidth = 34;

// Sets the colour for both the Window and the Button role. fromRgb ignores the alpha part, so the
// colour is opaque.
void setBackColour(QWidget *w, QRgb colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, QColor::fromRgb(colour));
    p.setColor(QPalette::Button, QColor::fromRgb(colour));
    w->setPalette(p);
    // A child widget does not normally paint its own background, so the new Window colour would
    // not fill it without this.
    w->setAutoFillBackground(true);
}

} // namespace

RoutingPanel::RoutingPanel(RoutingPanelModel &model, QWidget *parent)
    : QFrame(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("picRouterPanel"));
    setFixedHeight(PanelHeight);
    setFrameShape(QFrame::StyledPanel);
    // Right clicks are handled here: no context menu from the main window.
    setContextMenuPolicy(Qt::PreventContextMenu);

    chkRouting = new QCheckBox(QStringLiteral("activate routing"), this);
    chkRouting->setObjectName(QStringLiteral("chkRouting"));

    imgRouting = new QLabel(this);
    imgRouting->setObjectName(QStringLiteral("imgRouting(0)"));
    // Its picture comes when it first shows (apply), as most runs never
    // route.
    imgRouting->setVisible(false);

    Label2 = new QLabel(RoutingPanelModel::idleCaption, this);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont big = Label2->font();
    big.setPointSizeF(CaptionPointSize);
    Label2->setFont(big);
    // Wide enough for the running caption, so the panel does not jump.
    Label2->setMinimumWidth(
        Label2->fontMetrics().horizontalAdvance(RoutingPanelModel::routingCaption) + 8);
    Label2->setEnabled(false);
    Label2->installEventFilter(this);

    lblRemoteAddress = new QLabel(QStringLiteral("remote address"), this);
    lblRemoteAddress->setObjectName(QStringLiteral("lblRemoteAddress"));
    lblRemoteAddress->setEnabled(false);

    lbRemoteAddress = new QListWidget(this);
    lbRemoteAddress->setObjectName(QStringLiteral("lbRemoteAddress"));
    lbRemoteAddress->setFlow(QListView::LeftToRight);
    lbRemoteAddress->setWrapping(true);
    lbRemoteAddress->setGridSize(
        QSize(AddressColumnWidth, lbRemoteAddress->fontMetrics().height() + 4));
    // Four columns beside a vertical scroll bar (more addresses scroll).
    lbRemoteAddress->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lbRemoteAddress->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Four columns of 34 make 136 pixels; the scroll bar, the frame on both sides and 4 spare
    // pixels are added, so that the fourth column does not wrap.
    lbRemoteAddress->setFixedWidth(AddressColumns * AddressColumnWidth +
                                   style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                                   2 * lbRemoteAddress->frameWidth() + 4);
    lbRemoteAddress->setFixedHeight(PanelHeight - 8);
    lbRemoteAddress->setEnabled(false);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->addWidget(chkRouting);
    layout->addWidget(imgRouting);
    layout->addWidget(Label2);
    layout->addStretch(1);
    layout->addWidget(lblRemoteAddress);
    layout->addWidget(lbRemoteAddress);

    // Sets only the period. Starting and stopping the timer is left to apply().
    TimerRoutingPanel.setInterval(RoutingPanelModel::animationPeriodMs);
    QObject::connect(&TimerRoutingPanel, &QTimer::timeout, this, [this] { tick(); });
    QObject::connect(chkRouting, &QCheckBox::toggled, this,
                     [this](bool on) { chkRoutingClicked(on); });
    // When no row is current the row is -1 and item() returns null, so the model keeps its last
    // address.
    QObject::connect(lbRemoteAddress, &QListWidget::currentRowChanged, this, [this](int row) {
        if (QListWidgetItem *item = lbRemoteAddress->item(row))
            m_model.selectAddress(quint16(item->data(Qt::UserRole).toInt()));
    });
    // Brings the new widgets to the model's present state, which need not be the idle one.
    apply();
}

// Replaces the whole list. With no entries the list ends up empty and the model's address is left
// alone.
void RoutingPanel::fillAddresses(const QList<RouterAddressList::Entry> &entries)
{
    lbRemoteAddress->clear();
    for (const RouterAddressList::Entry &e : entries) {
        auto *item = new QListWidgetItem(e.text, lbRemoteAddress);
        item->setData(Qt::UserRole, e.itemData);
    }
    if (!entries.isEmpty()) {
        lbRemoteAddress->setCurrentRow(0);
        // Selecting row 0 normally reports the address through the signal already. This direct
        // call sets it even if the row did not change, so selectAddress may run twice with the
        // same value.
        m_model.selectAddress(quint16(entries.first().itemData));
    }
}

// Runs the handler in either case. QCheckBox emits toggled only on a change, so passing true to a
// box already ticked needs the direct call.
void RoutingPanel::setRoutingChecked(bool on)
{
    if (chkRouting->isChecked() == on)
        chkRoutingClicked(on); // code that sets the box runs its handler too
    else
        chkRouting->setChecked(on);
}

void RoutingPanel::chkRoutingClicked(bool on)
{
    m_model.setRoutingChecked(on);
    apply();
    // Comes after apply() because a disabled list cannot take the focus, and apply() is what
    // enables it.
    if (on && isVisible())
        lbRemoteAddress->setFocus();
}

void RoutingPanel::apply()
{
    const bool on = m_model.controlsEnabled();
    if (chkRouting->isChecked() != m_model.routingChecked()) {
        // Without the blocker, correcting the box would emit toggled and lead back through
        // chkRoutingClicked into apply().
        const QSignalBlocker quiet(chkRouting);
        chkRouting->setChecked(m_model.routingChecked());
    }
    // The picture is loaded once; later calls find the pixmap set and skip this.
    if (m_model.routingPictureShown() && imgRouting->pixmap().isNull())
        imgRouting->setPixmap(standardicons::icon(style(), QStyle::SP_ArrowForward).pixmap(24, 24));
    imgRouting->setVisible(m_model.routingPictureShown());
    Label2->setEnabled(on);
    lbRemoteAddress->setEnabled(on);
    lblRemoteAddress->setEnabled(on);
    Label2->setText(m_model.caption());
    setBackColour(this, m_model.backColour());
    setBackColour(chkRouting, m_model.backColour());
    if (m_model.animationRunning()) {
        // Starting an active timer restarts its interval, so frequent calls of apply() would keep
        // delaying the next tick.
        if (!TimerRoutingPanel.isActive())
            TimerRoutingPanel.start();
    } else {
        TimerRoutingPanel.stop();
    }
}

void RoutingPanel::tick()
{
    m_model.tick();
    Label2->setText(m_model.caption());
}

bool RoutingPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Label2 && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton && captionRightClicked) {
            captionRightClicked(mouse->globalPosition().toPoint());
            // Consumes the click. Passed on, it could reach the panel's mouseReleaseEvent and open
            // the popup a second time.
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void RoutingPanel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        // The callbacks get screen coordinates, while the test against the caption's geometry uses
        // panel coordinates.
        const QPoint at = event->globalPosition().toPoint();
        // The caption is disabled while routing is off; its clicks then
        // arrive here.
        if (Label2->geometry().contains(event->position().toPoint())) {
            // A click on the caption with no callback set does nothing; it does not fall back to
            // the panel's popup.
            if (captionRightClicked)
                captionRightClicked(at);
        } else if (panelRightClicked) {
            panelRightClicked(at);
        }
        return;
    }
    QFrame::mouseReleaseEvent(event);
}
