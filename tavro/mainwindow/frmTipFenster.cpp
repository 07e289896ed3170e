/*
 * Shows a short-lived, elliptical note that never takes the focus. The constructor lays out the
 * children from twips and starts two timers: one closes the window, the other moves the arrow
 * picture down until it nears the lower edge. The owner then calls showAt, and may call showModel
 * for a new text while the tip is up.
 */
#include "frmTipFenster.h"

#include "StandardIcons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QRegion>
#include <QStyle>

namespace {

constexpr int TwipsPerInch = 1440;

// Clicks on the children close the tip as a click on the window does.
void passClicks(QWidget *w)
{
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
}

} // namespace

frmTipFenster::frmTipFenster(const QString &modelName, QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("frmTipFenster"));
    // close() also deletes the tip, whether the timer or a click caused it, so a plain pointer
    // kept by the caller is invalid afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    QPalette yellow = palette();
    yellow.setColor(QPalette::Window, QColor(255, 255, 192));
    yellow.setColor(QPalette::WindowText, Qt::black);
    setPalette(yellow);
    resize(twipsX(WidthTwips), twipsY(HeightTwips));

    const QRect frameRect(twipsX(FrameLeftTwips), twipsY(FrameTopTwips), twipsX(FrameWidthTwips),
                          twipsY(FrameHeightTwips));
    // The shadow lies behind the frame, a little to the right and lower.
    m_shadow = new QLabel(this);
    m_shadow->setObjectName(QStringLiteral("shadow"));
    m_shadow->setAutoFillBackground(true);
    QPalette shade = m_shadow->palette();
    shade.setColor(QPalette::Window, palette().color(QPalette::Shadow));
    m_shadow->setPalette(shade);
    m_shadow->setGeometry(frameRect.translated(twipsX(ShadowDxTwips), twipsY(ShadowDyTwips)));
    passClicks(m_shadow);

    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    m_frame = frame;
    m_frame->setObjectName(QStringLiteral("Frame1"));
    m_frame->setAutoFillBackground(true);
    m_frame->setGeometry(frameRect);
    passClicks(m_frame);
    auto *layout = new QHBoxLayout(m_frame);
    layout->setContentsMargins(4, 2, 4, 2);
    auto *icon = new QLabel(m_frame);
    icon->setPixmap(standardicons::icon(style(), QStyle::SP_MessageBoxInformation).pixmap(16, 16));
    m_label1 = new QLabel(QStringLiteral("version information received"), m_frame);
    m_label1->setObjectName(QStringLiteral("Label1"));
    // The frame has the design's size: the text takes the small font the
    // design had, so "version information received" fits on its line.
    QFont small = m_label1->font();
    small.setPointSizeF(qMin(small.pointSizeF(), 8.0));
    m_label1->setFont(small);
    // m_timer1 isn't running yet, so this call only sets the text.
    showModel(modelName);
    layout->addWidget(icon);
    layout->addWidget(m_label1, 1);

    m_image2 = new QLabel(this);
    m_image2->setObjectName(QStringLiteral("Image2"));
    m_image2->setPixmap(standardicons::icon(style(), QStyle::SP_ArrowDown).pixmap(16, 16));
    m_image2->adjustSize();
    m_image2->move(width() / 2 - m_image2->width() / 2, height() / 2);
    passClicks(m_image2);
    // The picture goes behind the frame and the shadow, so it comes into view only as it slides
    // out below them.
    m_image2->lower();

    m_timer1.setSingleShot(true);
    m_timer1.setInterval(CloseAfterMs);
    connect(&m_timer1, &QTimer::timeout, this, &QWidget::close);
    // The time counts from construction, not from showAt.
    m_timer1.start();
    m_timer2.setInterval(SlideTickMs);
    connect(&m_timer2, &QTimer::timeout, this, &frmTipFenster::slide);
    m_timer2.start();
}

int frmTipFenster::twipsX(int twips) const
{
    // Multiplying before dividing keeps the precision; the rest is cut off. At 96 dpi the width is
    // 3855 * 96 / 1440 = 257 pixels, and a step of 50 twips is 3 pixels.
    return twips * logicalDpiX() / TwipsPerInch;
}

int frmTipFenster::twipsY(int twips) const
{
    return twips * logicalDpiY() / TwipsPerInch;
}

void frmTipFenster::slide()
{
    const int step = twipsY(StepTwips);
    // bottom() is the last row inside the picture, hence the + 1. At 96 dpi the window is 136
    // high, so a 16 pixel picture starts at 68, moves 17 times to 119 and stops at the next tick,
    // as 119 + 16 + 3 reaches 136.
    if (m_image2->geometry().bottom() + 1 + step >= height()) {
        m_timer2.stop();
        return;
    }
    m_image2->move(m_image2->x(), m_image2->y() + step);
}

void frmTipFenster::showModel(const QString &modelName)
{
    const QString design = QStringLiteral("version information received");
    m_label1->setText(modelName.isEmpty() ? design : design + QLatin1Char('\n') + modelName);
    // Starting an active timer again gives the new text its full five seconds.
    if (m_timer1.isActive())
        m_timer1.start();
}

void frmTipFenster::showAt(int left, int bottom)
{
    move(left, bottom - height());
    show();
}

void frmTipFenster::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    close();
}

void frmTipFenster::resizeEvent(QResizeEvent *event)
{
    // The mask depends on the size and is built anew at each resize.
    QWidget::resizeEvent(event);
    // An ellipse inside the window, one pixel in from each side.
    setMask(QRegion(1, 1, width() - 2, height() - 2, QRegion::Ellipse));
}
