#include "frmFFT.h"

#include "CIniFile.h"
#include "ScaleCanvas.h"
#include "WindowKeys.h"
#include "Windows.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>

#include <cmath>

namespace {

const QColor Green(0, 255, 0);
const QString Section = QString::fromLatin1(FftModel::Section);
// The bubbles' pen grows by a random amount up to this.
constexpr int BubbleGrowth = 71;
const QColor Palette16[16] = {Qt::black,    Qt::darkBlue,    Qt::darkGreen,  Qt::darkCyan,
                              Qt::darkRed,  Qt::darkMagenta, Qt::darkYellow, Qt::lightGray,
                              Qt::darkGray, Qt::blue,        Qt::green,      Qt::cyan,
                              Qt::red,      Qt::magenta,     Qt::yellow,     Qt::white};

} // namespace

frmFFT::frmFFT(Services services, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("frmFFT"));
    setWindowTitle(QStringLiteral("FFT"));
    m_chart = new ScaleCanvas(this);
    m_chart->setObjectName(QStringLiteral("picFFT"));
    m_chart->setBackground(Qt::black);
    m_chart->setMouseTracking(true);
    m_chart->setGeometry(rect());
    m_chart->installEventFilter(this);
    connect(m_chart, &ScaleCanvas::resized, this, &frmFFT::drawFFT);

    m_hline = new QFrame(m_chart);
    m_hline->setObjectName(QStringLiteral("HCursor"));
    m_vline = new QFrame(m_chart);
    m_vline->setObjectName(QStringLiteral("VCursor"));
    for (QFrame *line : {m_hline, m_vline}) {
        line->setStyleSheet(QStringLiteral("border: 1px dashed rgb(0,128,0);"));
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->resize(0, 0);
        line->hide();
    }

    m_options = new QFrame(m_chart);
    m_options->setObjectName(QStringLiteral("fraOptions"));
    m_options->setStyleSheet(QStringLiteral(
        "QFrame#fraOptions { background: black; } QLabel, QCheckBox { color: rgb(255,255,192); }"));
    auto *form = new QFormLayout(m_options);
    // The frame floats over the chart, outside any layout: it takes the size
    // its rows need whenever they change (the boxes are filled later).
    form->setSizeConstraint(QLayout::SetFixedSize);
    m_channel = new QComboBox(m_options);
    m_channel->setObjectName(QStringLiteral("cbChannelNo"));
    m_rate = new QComboBox(m_options);
    m_rate->setObjectName(QStringLiteral("cbSampleRate"));
    m_style = new QComboBox(m_options);
    m_style->setObjectName(QStringLiteral("cbStyle"));
    m_width = new QComboBox(m_options);
    m_width->setObjectName(QStringLiteral("cbDrawWidth"));
    m_peak = new QCheckBox(QStringLiteral("Show &peak"), m_options);
    m_db = new QCheckBox(QStringLiteral("&dB"), m_options);
    m_db->hide();
    m_vcursor = new QCheckBox(QStringLiteral("&VCursor"), m_options);
    m_hcursor = new QCheckBox(QStringLiteral("&HCursor"), m_options);
    auto *hide = new QPushButton(QStringLiteral("X"), m_options);
    form->addRow(QStringLiteral("Channel&No"), m_channel);
    form->addRow(QStringLiteral("Sample&Rate"), m_rate);
    form->addRow(m_peak);
    form->addRow(m_vcursor);
    form->addRow(m_hcursor);
    form->addRow(QStringLiteral("&Style"), m_style);
    form->addRow(QStringLiteral("Draw&Width"), m_width);
    form->addRow(hide);
    m_options->adjustSize();
    connect(hide, &QPushButton::clicked, m_options, &QWidget::hide);

    resize(640, 400);
    if (m_services.placement)
        m_services.placement->restoreWindowOrCentre(this, QString::fromLatin1(windowkeys::frmFFT));
    CIniFile *ini = m_services.ini;
    auto number = [ini](const char *key, qint32 fallback) {
        return ini ? ini->GetNumber(Section, QLatin1String(key), fallback) : fallback;
    };
    auto write = [ini](const char *key, qint32 value) {
        if (ini)
            ini->WriteNumber(Section, QLatin1String(key), value);
    };
    connect(m_hcursor, &QCheckBox::toggled, this, [this, write](bool on) {
        m_hline->setVisible(on);
        write(FftModel::KeyHCursor, on ? -1 : 0);
    });
    connect(m_vcursor, &QCheckBox::toggled, this, [this, write](bool on) {
        m_vline->setVisible(on);
        write(FftModel::KeyVCursor, on ? -1 : 0);
    });
    connect(m_peak, &QCheckBox::toggled, this,
            [write](bool on) { write(FftModel::KeyShowPeak, on ? -1 : 0); });
    connect(m_db, &QCheckBox::toggled, this,
            [write](bool on) { write(FftModel::KeyDb, on ? 1 : 0); });
    m_hcursor->setChecked(number(FftModel::KeyHCursor, 0) != 0);
    m_vcursor->setChecked(number(FftModel::KeyVCursor, 0) != 0);
    m_peak->setChecked(number(FftModel::KeyShowPeak, 0) != 0);
    m_db->setChecked(number(FftModel::KeyDb, 0) != 0);
    m_hideMonitor = number(FftModel::KeyHideMonitor, 1) != 0;

    quint8 &channel = *m_services.channel;
    qint32 &rate = *m_services.sampleRate;
    channel = FftModel::storedChannel(number(FftModel::KeyChannel, 1));
    rate = FftModel::storedSampleRate(number(FftModel::KeySampleRate, 1040));

    m_style->addItems({QStringLiteral("lines"), QStringLiteral("dots"), QStringLiteral("bars"),
                       QStringLiteral("bubbles")});
    connect(m_style, &QComboBox::currentIndexChanged, this, [this, write](int index) {
        if (index < 0)
            return;
        m_styleIndex = index;
        write(FftModel::KeyStyle, index);
        drawFFT();
    });
    const int style = FftModel::storedStyle(
        ini ? ini->GetString(Section, QLatin1String(FftModel::KeyStyle), QStringLiteral("0"))
            : QStringLiteral("0"));
    m_style->setCurrentIndex(-1);
    m_style->setCurrentIndex(style);

    for (const char *w : {"1", "2", "3", "4", "5", "10", "15", "20", "30", "50"})
        m_width->addItem(QLatin1String(w));
    connect(m_width, &QComboBox::currentTextChanged, this,
            [this](const QString &text) { m_drawWidth = qMax(1, text.toInt()); });
    m_width->setCurrentIndex(0);

    m_channel->addItems({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
    connect(m_channel, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0)
            return;
        *m_services.channel = quint8(index);
        m_chart->cls();
        saveChannelAndRate();
    });
    m_channel->setCurrentIndex(-1);
    m_channel->setCurrentIndex(channel <= 2 ? channel : 0);

    m_rate->addItems(
        {QStringLiteral("520 kHz"), QStringLiteral("1040 kHz"), QStringLiteral("2080 kHz")});
    connect(m_rate, &QComboBox::currentIndexChanged, this, [this](int index) {
        static constexpr qint32 Rates[] = {520, 1040, 2080};
        if (index < 0)
            return;
        *m_services.sampleRate = Rates[index];
        setAbtastRate(float(Rates[index]));
        m_chart->cls();
        saveChannelAndRate();
    });
    m_rate->setCurrentIndex(-1);
    m_rate->setCurrentIndex(rate == 520 ? 0 : rate == 2080 ? 2 : 1);
    setAbtastRate(float(rate));
    if (m_services.clearCancel)
        m_services.clearCancel();

    m_timer = new QTimer(this);
    m_timer->setInterval(TickMs);
    connect(m_timer, &QTimer::timeout, this, &frmFFT::tick);
    m_timer->start();
}

frmFFT::~frmFFT()
{
    m_timer->stop();
    // A closed window waits for its deletion with nothing left to do; its
    // owners may be gone by then (the program ended after the close).
    if (m_unloadedSent)
        return;
    if (m_services.setCancel)
        m_services.setCancel();
    if (!m_saved && m_services.placement)
        m_services.placement->saveWindowPosition(this, QString::fromLatin1(windowkeys::frmFFT));
    if (!m_unloadedSent)
        emit unloaded();
}

void frmFFT::saveChannelAndRate()
{
    if (!m_services.ini)
        return;
    m_services.ini->WriteNumber(Section, QLatin1String(FftModel::KeyChannel), *m_services.channel);
    m_services.ini->WriteNumber(Section, QLatin1String(FftModel::KeySampleRate),
                                *m_services.sampleRate);
}

void frmFFT::tick()
{
    if (!m_services.measurement || m_inTick)
        return;
    m_inTick = true;
    const bool redraw =
        m_services.measurement->readFftBlocks(m_model, *m_services.sampleRate, *m_services.channel);
    m_inTick = false;
    if (m_closePending) {
        deleteLater();
        return;
    }
    if (redraw)
        drawFFT();
}

void frmFFT::drawFFT()
{
    if (!m_activated)
        return;
    m_peakFound = {};
    m_peakText.clear();
    const bool db = m_db->isChecked();
    const double top =
        db ? 10.0 * std::log10(double(FftModel::LinearTop)) : double(FftModel::LinearTop);
    m_chart->setScale(1, top, FftModel::Points, 0);
    m_chart->cls();
    const double barWidth = (FftModel::Points - 1) / double(FftModel::Points) / 3;
    QPointF last(0, 0);
    for (int i = 2; i <= FftModel::Points; ++i) {
        const double v = m_model.drawnValue(i, db);
        if (v >= m_peakFound.value)
            m_peakFound = {qint32(std::nearbyint(v)), i};
        switch (m_styleIndex) {
        case FftModel::Lines:
            m_chart->line(last.x(), last.y(), i, v, Green, m_drawWidth);
            last = QPointF(i, v);
            break;
        case FftModel::Dots:
            m_chart->point(i, v, Green, m_drawWidth);
            break;
        case FftModel::Bars:
            m_chart->fillBox(i, 0, i + barWidth, v, Green);
            break;
        default: {
            const int width =
                m_drawWidth + 1 + int(QRandomGenerator::global()->bounded(BubbleGrowth));
            m_chart->point(i, v, Palette16[QRandomGenerator::global()->bounded(16)], width);
            break;
        }
        }
    }
    if (m_peak->isChecked() && m_peakFound.index >= 0) {
        m_peakText = m_model.frequencyText(m_peakFound.index);
        const QSize size = m_chart->textSize(m_peakText);
        const QPointF at =
            m_chart->scale().mapF(m_peakFound.index, m_peakFound.value) / m_chart->ratio();
        const int x = qMax(0, int(at.x()) - size.width() / 2);
        const int y = qMax(0, int(at.y()) - size.height());
        m_chart->text(1, top, m_peakText, Qt::yellow, false, QPoint(x, y));
    }
}

bool frmFFT::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_chart) {
        if (event->type() == QEvent::MouseMove) {
            pointerAt(static_cast<QMouseEvent *>(event)->position() * m_chart->ratio());
        } else if (event->type() == QEvent::MouseButtonPress) {
            m_options->show();
            m_options->raise();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmFFT::pointerAt(QPointF device)
{
    const QPointF user = m_chart->scale().unmap(device);
    const bool db = m_db->isChecked();
    setWindowTitle(QStringLiteral("FFT ") + m_model.frequencyText(user.x()) +
                   QStringLiteral(" : ") +
                   (db ? QString::number(user.y(), 'f', 1) + QStringLiteral("dB")
                       : QString::number(std::round(user.y()), 'f', 0)));
    const QPointF logical = device / m_chart->ratio();
    m_vline->setGeometry(int(logical.x()), 0, 1, m_chart->height());
    m_hline->setGeometry(0, int(logical.y()), m_chart->width(), 1);
}

void frmFFT::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        m_options->setVisible(!m_options->isVisible());
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmFFT::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_activated) {
        m_activated = true;
        drawFFT();
    }
    QWidget::changeEvent(event);
}

void frmFFT::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The chart fills the window; its own resize redraws.
    m_chart->setGeometry(rect());
}

void frmFFT::unloadQuietly()
{
    m_quiet = true;
    close();
}

void frmFFT::closeEvent(QCloseEvent *event)
{
    if (!m_quiet) {
        const int answer = m_services.presenter
                               ? m_services.presenter(QStringLiteral("send CMD_reset to reader ?"),
                                                      m_services.programTitle,
                                                      MsgBox::YesNoCancel | MsgBox::Question)
                               : MsgBox::No;
        if (answer == MsgBox::Cancel) {
            event->ignore();
            return;
        }
        if (m_services.setCancel)
            m_services.setCancel();
        m_timer->stop();
        if (answer == MsgBox::Yes && m_services.sendReset)
            m_services.sendReset();
    }
    if (m_services.placement)
        m_services.placement->saveWindowPosition(this, QString::fromLatin1(windowkeys::frmFFT));
    m_saved = true;
    QWidget::closeEvent(event);
    m_unloadedSent = true;
    emit unloaded();
    // A measurement waiting for its reply still uses the window: it goes
    // when the measurement has let go.
    if (m_inTick)
        m_closePending = true;
    else
        deleteLater();
}
