#include "ucKachel.h"

#include "ColorRef.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>

namespace {

constexpr int CountPointSize = 12;

} // namespace

ucKachel::ucKachel(QWidget *parent)
    : QWidget(parent)
    , m_frame(new QGroupBox(QStringLiteral("ucKachel"), this))
    , m_label1(new QLabel(m_frame))
    , m_label2(new QLabel(m_frame))
{
    m_frame->setAutoFillBackground(true);
    QFont bold = m_label1->font();
    bold.setPointSize(CountPointSize);
    bold.setBold(true);
    m_label1->setFont(bold);
    m_label1->setAlignment(Qt::AlignCenter);
    m_label2->setAlignment(Qt::AlignCenter);
    m_label1->setAttribute(Qt::WA_MouseTracking);
    m_frame->setMouseTracking(true);
    m_label1->setMouseTracking(true);
    m_frame->installEventFilter(this);
    m_label1->installEventFilter(this);
    setBackColor(m_backColor);
    applyCounterStyle();
    layoutLabels();
}

QString ucKachel::caption() const
{
    return m_frame->title();
}

void ucKachel::setCaption(const QString &text)
{
    m_frame->setTitle(text);
}

void ucKachel::setBackColor(qint32 colour)
{
    if (colour == m_backColor && m_frame->autoFillBackground() && m_paletteSet)
        return;
    m_paletteSet = true;
    m_backColor = colour;
    QPalette p = m_frame->palette();
    p.setColor(QPalette::Window, colorref::toQColor(colour));
    m_frame->setPalette(p);
}

QString ucKachel::Text() const
{
    return m_label1->text();
}

void ucKachel::setText(const QString &text)
{
    // The label keeps its size until the next layout centres it again.
    m_label1->setText(text);
    m_label1->adjustSize();
}

QString ucKachel::addText() const
{
    return m_label2->text();
}

void ucKachel::setAddText(const QString &text)
{
    const bool wasEmpty = m_label2->text().isEmpty();
    m_label2->setText(text);
    m_label2->adjustSize();
    if (wasEmpty != text.isEmpty())
        layoutLabels();
}

void ucKachel::setBackColorCounter(qint32 colour)
{
    if (colour == m_backColorCounter)
        return;
    m_backColorCounter = colour;
    applyCounterStyle();
}

void ucKachel::setBackStyleNumber(qint16 style)
{
    if (style == m_backStyleNumber)
        return;
    m_backStyleNumber = style;
    applyCounterStyle();
}

void ucKachel::applyCounterStyle()
{
    m_label1->setAutoFillBackground(m_backStyleNumber == 1);
    QPalette p = m_label1->palette();
    p.setColor(QPalette::Window, colorref::toQColor(m_backColorCounter));
    m_label1->setPalette(p);
}

void ucKachel::layoutLabels()
{
    ++m_layoutCount;
    m_frame->setGeometry(0, 0, width(), height());
    m_label1->adjustSize();
    m_label2->adjustSize();
    const int fw = m_frame->width();
    const int fh = m_frame->height();
    if (!m_label2->text().isEmpty()) {
        const int top = (fh - (m_label2->height() + m_label1->height())) / 2;
        m_label1->move((fw - m_label1->width()) / 2, top);
        m_label2->move((fw - m_label2->width()) / 2, top + m_label1->height());
    } else {
        m_label1->move((fw - m_label1->width()) / 2, (fh - m_label1->height()) / 2);
    }
}

void ucKachel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutLabels();
}

bool ucKachel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove && (watched == m_frame || watched == m_label1))
        emit MouseMove();
    return QWidget::eventFilter(watched, event);
}
