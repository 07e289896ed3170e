/*
 * Shows a status text beside a small animation while other code waits for a device. Showing the
 * dialog restarts a timer that steps through five pictures drawn in the constructor, and hiding it
 * stops the timer. Cancel, by button or Esc, does not end the operation itself: it sets a flag in
 * the shared CancelState, which the waiting code has to test. Ticks and clicks arrive only while
 * that code lets events run.
 */
#include "frmInfo.h"

#include "CancelState.h"
#include "FrameShape.h"
#include "utlWidgets.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Five pictures of a reader sending: a dot with one to five waves.
QPixmap animationPicture(int number)
{
    const int size = 40;
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0, 0, 128);
    p.setBrush(ink);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(6, size / 2.0), 4, 4);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ink, 2.5));
    // Each wave lies 6 pixels further out than the last; the fifth, with radius 30, reaches x = 36
    // of the 40. Angles are in sixteenths of a degree: from -50 over 100 degrees, so the waves
    // open to the right.
    for (int i = 1; i <= number; ++i) {
        const double r = 6.0 * i;
        p.drawArc(QRectF(6 - r, size / 2.0 - r, 2 * r, 2 * r), -50 * 16, 100 * 16);
    }
    return pm;
}

} // namespace

frmInfo::frmInfo(CancelState &state, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_state(state)
{
    for (int i = 1; i <= 5; ++i)
        m_pictures[i] = animationPicture(i);

    m_labelStatus = new QLabel(this);
    m_labelStatus->setObjectName(QStringLiteral("LabelStatus"));
    m_labelStatus->setAlignment(Qt::AlignCenter);
    m_labelStatus->setWordWrap(true);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(9.75);
    m_labelStatus->setFont(font);

    m_image0 = new QLabel(this);
    m_image0->setObjectName(QStringLiteral("Image1"));
    m_image0->setFixedSize(40, 40);

    m_cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmInfo::cancelClicked);

    auto *row = new QHBoxLayout;
    row->addWidget(m_image0);
    row->addWidget(m_labelStatus, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdCancel);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->addLayout(row, 1);
    layout->addLayout(buttons);

    // The border frame stays out of the layout; resizeEvent stretches it over the whole inside of
    // the dialog.
    m_shape2 = new FrameShape(this);
    m_shape2->setObjectName(QStringLiteral("Shape2"));

    m_timer1.setInterval(100);
    connect(&m_timer1, &QTimer::timeout, this, &frmInfo::timerTick);

    setFixedSize(360, 130);
}

void frmInfo::drawShape(QWidget *window, FrameShape *rectangle, int inset, const QColor &colour,
                        int width)
{
    const QRect inside = window->contentsRect();
    rectangle->setGeometry(inside.left() + inset, inside.top() + inset, inside.width() - 2 * inset,
                           inside.height() - 2 * inset);
    rectangle->setBorderColor(colour);
    rectangle->setBorderWidth(width);
    rectangle->raise();
}

void frmInfo::showEvent(QShowEvent *event)
{
    // Showing stands for loading: the animation starts from the beginning.
    m_counter = 0;
    m_shownPicture = 0;
    m_image0->clear();
    m_timer1.start();
    if (parentWidget())
        utlWidgets::centreForm(this, parentWidget()->window());
    QDialog::showEvent(event);
}

void frmInfo::hideEvent(QHideEvent *event)
{
    m_timer1.stop();
    QDialog::hideEvent(event);
}

void frmInfo::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The Active group is named so that the border keeps its shade when the dialog loses the
    // focus.
    drawShape(this, m_shape2, 0, palette().color(QPalette::Active, QPalette::Window).darker(140),
              5);
}

void frmInfo::keyPressEvent(QKeyEvent *event)
{
    // Esc is Cancel, but only while there is a Cancel button to press; a
    // dialog whose operation cannot be cancelled ignores it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (!m_cmdCancel->isHidden() && m_cmdCancel->isEnabled())
            m_cmdCancel->click();
        // Accepted even when nothing was pressed: passed on, Esc would make QDialog reject the
        // dialog without setting cancelRequested.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmInfo::cancelClicked()
{
    // Set before closing, so code that runs because of the close already finds the request. This
    // class does not reset the flag.
    m_state.cancelRequested = true;
    close();
}

void frmInfo::timerTick()
{
    // The counter runs 0, 1, 2, 3, 4, 5, then 6 wraps to 1 here. Picture 1 therefore appears on
    // the second tick, about 200 ms after showing, and a full round takes about half a second.
    if (m_counter > 5)
        m_counter = 1;
    // The first tick finds the counter at 0 and shows nothing new.
    if (m_counter >= 1 && m_counter <= 5) {
        m_image0->setPixmap(m_pictures[m_counter]);
        m_shownPicture = m_counter;
    }
    ++m_counter;
}
