/*
 * Shows received bytes as a green curve on a black canvas, with a dashed zero line, a zoom bar and
 * a value label laid over it. The model holds the samples and does the arithmetic; the window
 * hands it the bar position, its own size and the key presses, then draws the curve it gives back.
 * Keys and the stored setting change the zoom only by moving the scroll bar, whose signal updates
 * model, title and picture. Mouse input and the painting of the zero line come through the event
 * filter.
 */
#include "frmPlot.h"

#include "CIniFile.h"
#include "ScaleCanvas.h"
#include "WindowKeys.h"
#include "Windows.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

const QColor Curve(0, 255, 0);
const QColor LightYellow(255, 255, 192);

} // namespace

frmPlot::frmPlot(CIniFile *ini, Windows *placement, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_ini(ini)
    , m_placement(placement)
{
    setObjectName(QStringLiteral("frmPlot"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Plot"));
    m_canvas = new ScaleCanvas(this);
    m_canvas->setBackground(Qt::black);
    m_canvas->installEventFilter(this);
    m_canvas->setMouseTracking(false);
    connect(m_canvas, &ScaleCanvas::resized, this, [this] {
        relayout();
        redraw();
    });
    m_zoom = new QScrollBar(Qt::Vertical, this);
    m_zoom->setObjectName(QStringLiteral("VScrollZoom"));
    m_zoom->setRange(PlotModel::ZoomMinimum, PlotModel::ZoomMaximum);
    m_zoom->setPageStep(PlotModel::ZoomStep);
    m_zoom->hide();
    m_value = new QLabel(this);
    m_value->setObjectName(QStringLiteral("lblValue"));
    m_value->setAlignment(Qt::AlignCenter);
    m_value->setStyleSheet(QStringLiteral("background: #FFFFC0; color: black;"));
    m_value->hide();
    // The dashed zero line is drawn over the canvas as a widget of its own.
    auto *zero = new QWidget(this);
    // relayout looks the line up by this name and eventFilter recognises it by the same name, so
    // the three places must change together.
    zero->setObjectName(QStringLiteral("lineNullLinie"));
    // Clicks on the line go to the canvas below it, so a drag can begin there too.
    zero->setAttribute(Qt::WA_TransparentForMouseEvents);
    zero->installEventFilter(this);
    zero->setFixedHeight(1);

    resize(600, 300);
    if (m_placement)
        m_placement->restoreWindowOrCentre(this, QString::fromLatin1(windowkeys::frmPlot));
    // Connected before the zoom is set below, so that each change of the bar also reaches the
    // model and the title.
    connect(m_zoom, &QScrollBar::valueChanged, this, [this](int value) {
        m_model.setScrollValue(value);
        setWindowTitle(m_model.caption());
        redraw();
    });
    m_zoom->setValue(PlotModel::ZoomOne);
    if (m_ini) {
        // A scratch model turns the stored text into a bar position. Only the bar is set from it,
        // and its signal brings m_model into step. Text the model rejects leaves the bar at
        // ZoomOne.
        PlotModel stored;
        if (stored.applyStoredZoom(m_ini->GetString(QLatin1String(PlotModel::Section),
                                                    QLatin1String(PlotModel::ZoomKey),
                                                    QStringLiteral("1"))))
            m_zoom->setValue(stored.scrollValue());
    }
    relayout();
}

frmPlot::~frmPlot()
{
    // Covers deletion without a close; after a close, m_saved makes this call do nothing.
    save();
}

void frmPlot::save()
{
    if (m_saved)
        return;
    m_saved = true;
    if (m_placement)
        m_placement->saveWindowPosition(this, QString::fromLatin1(windowkeys::frmPlot));
    if (m_ini)
        m_ini->WriteString(QLatin1String(PlotModel::Section), QLatin1String(PlotModel::ZoomKey),
                           m_model.zoomText());
}

void frmPlot::setPoints(const QByteArray &data)
{
    m_model.setPoints(data);
    // An empty message still goes to the model, but the canvas is left alone until something else
    // redraws it.
    if (data.isEmpty())
        return;
    redraw();
}

void frmPlot::relayout()
{
    const int w = width();
    const int h = height();
    m_zoom->setGeometry(w - m_zoom->sizeHint().width(), 0, m_zoom->sizeHint().width(), h);
    // The comparison ends the cycle: the first pass resizes the canvas, whose signal calls back
    // here, and the next pass finds equal sizes and goes on.
    if (m_canvas->geometry() != rect()) {
        m_canvas->setGeometry(rect());
        return; // the canvas's resize lays out again
    }
    m_model.setArea(w, h);
    m_zeroY = int(m_model.offset());
    if (auto *zero = findChild<QWidget *>(QStringLiteral("lineNullLinie"))) {
        zero->setGeometry(0, m_zeroY, w, 1);
        zero->raise();
    }
    // Raised after the zero line, so that it does not run across the bar or the label.
    m_zoom->raise();
    m_value->raise();
}

void frmPlot::redraw()
{
    m_canvas->cls();
    if (m_model.count() < 1)
        return;
    m_canvas->polyline(m_model.curve(), Curve);
}

void frmPlot::showValueAt(const QPoint &pos)
{
    const std::optional<int> index = m_model.sampleAt(pos.x());
    // Where there is no sample, the label keeps its last value and place.
    if (!index)
        return;
    m_value->setText(QString::number(m_model.sample(*index)));
    m_value->adjustSize();
    // The position is in canvas coordinates. The canvas fills the window from (0, 0), so it also
    // fits the label, a child of the window.
    m_value->move(pos);
    m_value->show();
}

void frmPlot::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Plus:
        // A step up is taken only if it fits whole: closer than ZoomStep to the maximum, the key
        // does nothing.
        if (m_zoom->value() + PlotModel::ZoomStep <= m_zoom->maximum())
            m_zoom->setValue(m_zoom->value() + PlotModel::ZoomStep);
        return;
    case Qt::Key_Minus:
        if (m_zoom->value() >= PlotModel::ZoomStep)
            m_zoom->setValue(m_zoom->value() - PlotModel::ZoomStep);
        return;
    case Qt::Key_Down:
    case Qt::Key_Up: {
        const bool moved =
            event->key() == Qt::Key_Down ? m_model.zeroLineDown() : m_model.zeroLineUp();
        // The model reports whether the line moved; only then are the line placed anew and the
        // curve redrawn.
        if (moved) {
            relayout();
            redraw();
        }
        return;
    }
    default:
        QWidget::keyPressEvent(event);
    }
}

void frmPlot::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void frmPlot::closeEvent(QCloseEvent *event)
{
    save();
    event->accept();
}

bool frmPlot::eventFilter(QObject *watched, QEvent *event)
{
    if (watched->objectName() == QLatin1String("lineNullLinie") && event->type() == QEvent::Paint) {
        auto *line = static_cast<QWidget *>(watched);
        QPainter p(line);
        QPen pen(LightYellow);
        pen.setStyle(Qt::DashLine);
        pen.setCosmetic(true);
        p.setPen(pen);
        p.drawLine(0, 0, line->width(), 0);
        return true;
    }
    if (watched != m_canvas)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *m = static_cast<QMouseEvent *>(event);
        if (m->button() == Qt::LeftButton) {
            showValueAt(m->position().toPoint());
            m_dragging = true;
        }
        return true;
    }
    case QEvent::MouseMove:
        // Without mouse tracking, moves arrive only while a button is held; the flag narrows that
        // to a drag begun with the left one.
        if (m_dragging)
            showValueAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        return true;
    case QEvent::MouseButtonRelease: {
        auto *m = static_cast<QMouseEvent *>(event);
        // Releasing any button hides the value and ends the drag; the right one also toggles the
        // zoom bar, which starts hidden.
        m_value->hide();
        m_dragging = false;
        if (m->button() == Qt::RightButton)
            m_zoom->setVisible(!m_zoom->isVisible());
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}
