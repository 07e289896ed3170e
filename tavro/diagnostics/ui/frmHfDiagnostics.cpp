#include "frmHfDiagnostics.h"

#include "ScaleCanvas.h"
#include "WindowKeys.h"
#include "Windows.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QColor Background(255, 255, 192);
const QColor Bar(0, 255, 0);
// The axis strip's scale: channel numbers at the top, one line of text
// below them.
constexpr double AxisTop = 10;
constexpr int AxisHeight = 40;

} // namespace

frmHfDiagnostics::frmHfDiagnostics(Services services, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("frmHfDiagnostics"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QLatin1String(Caption));

    auto *layout = new QHBoxLayout(this);
    auto *chartFrame = new QGroupBox(this);
    auto *chartLayout = new QVBoxLayout(chartFrame);
    chartLayout->setSpacing(0);
    m_chart = new ScaleCanvas(chartFrame);
    m_chart->setObjectName(QStringLiteral("picMesswerte"));
    m_chart->setBackground(Background);
    m_axis = new ScaleCanvas(chartFrame);
    m_axis->setObjectName(QStringLiteral("picXAchse"));
    m_axis->setBackground(Background);
    m_axis->setFixedHeight(AxisHeight);
    chartLayout->addWidget(m_chart, 1);
    chartLayout->addWidget(m_axis);
    layout->addWidget(chartFrame, 1);
    // The text frame is there but not shown; Ctrl+C copies its text.
    auto *textFrame = new QGroupBox(this);
    auto *textLayout = new QVBoxLayout(textFrame);
    m_text = new QPlainTextEdit(textFrame);
    m_text->setObjectName(QStringLiteral("txtMesswerte"));
    m_text->setReadOnly(true);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    textLayout->addWidget(m_text);
    layout->addWidget(textFrame);
    textFrame->hide();
    connect(m_chart, &ScaleCanvas::resized, this, &frmHfDiagnostics::zeichne);
    connect(m_axis, &ScaleCanvas::resized, this, &frmHfDiagnostics::zeichne);

    resize(640, 360);
    if (m_services.placement)
        m_services.placement->restorePositionOrCentre(
            this, QString::fromLatin1(windowkeys::frmHfDiagnostics));
    m_poll = new QTimer(this);
    m_poll->setInterval(PollMs);
    connect(m_poll, &QTimer::timeout, this, &frmHfDiagnostics::tick);
    if (m_services.request)
        m_services.request();
    m_poll->start();
}

frmHfDiagnostics::~frmHfDiagnostics()
{
    if (!m_saved && m_services.placement)
        m_services.placement->saveWindowPosition(this,
                                                 QString::fromLatin1(windowkeys::frmHfDiagnostics));
    emit unloaded();
}

void frmHfDiagnostics::neueMessung(const QByteArray &data)
{
    if (!m_model.accept(data))
        return;
    showText();
    zeichne();
    m_poll->stop();
    if (m_services.request)
        m_services.request();
    m_poll->start();
}

void frmHfDiagnostics::tick()
{
    if (m_services.request)
        m_services.request();
    if (m_model.silentTick()) {
        m_text->clear();
        m_chart->cls();
        m_axis->cls();
    }
}

void frmHfDiagnostics::showText()
{
    m_text->setPlainText(m_model.textList(QLocale::system().decimalPoint().at(0)));
}

void frmHfDiagnostics::zeichne()
{
    m_chart->cls();
    m_axis->cls();
    const int n = m_model.channelCount();
    if (n == 0)
        return;
    m_chart->setScale(1, getMax2(), n + 1, 0);
    m_axis->setScale(1, AxisTop, n + 1, 0);
    for (int i = 1; i <= n; ++i) {
        const int b = m_model.level(i);
        m_chart->box(i, 0, i + 1, b, Bar, Background);
        m_chart->text(i, b, QString::number(b - HfDiagnosisModel::LevelOffset), Qt::black);
        m_axis->text(i, AxisTop, QString::number(i), Qt::black);
    }
    const QString axisText = m_model.axisText();
    const QSize size = m_axis->textSize(axisText, true);
    const int lineHeight = m_axis->textSize(QStringLiteral("0")).height();
    m_axis->text(1, AxisTop, axisText, Qt::black, true,
                 QPoint((m_axis->width() - size.width()) / 2, lineHeight));
}

void frmHfDiagnostics::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_C && event->modifiers() == Qt::ControlModifier) {
        const QString text = m_text->toPlainText();
        if (!text.isEmpty()) {
            QClipboard *clipboard = QApplication::clipboard();
            clipboard->clear();
            clipboard->setText(text);
        }
        return;
    }
    if (m_services.shortcutKey && m_services.shortcutKey(event))
        return;
    if (m_services.commandKey && !event->text().isEmpty() && m_services.commandKey(event))
        return;
    QWidget::keyPressEvent(event);
}

void frmHfDiagnostics::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange)
        m_axis->setToolTip(isActiveWindow() ? QStringLiteral("press CTRL+C to copy") : QString());
    QWidget::changeEvent(event);
}

void frmHfDiagnostics::closeEvent(QCloseEvent *event)
{
    m_poll->stop();
    if (m_services.placement)
        m_services.placement->saveWindowPosition(this,
                                                 QString::fromLatin1(windowkeys::frmHfDiagnostics));
    m_saved = true;
    QWidget::closeEvent(event);
}
