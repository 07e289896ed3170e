#include "frmNoiseMonitor.h"

#include "AutoLog.h"
#include "CIniFile.h"
#include "ScaleCanvas.h"
#include "WindowKeys.h"
#include "Windows.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QColor Red(255, 0, 0);
const QColor White(255, 255, 255);
const QColor Green(0, 255, 0);
const QColor Teal(0, 128, 128);

void colour(QLabel *label, const QColor &c)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, c);
    label->setPalette(p);
}

QGroupBox *frame(const QString &caption, QWidget *content, const QString &unit = QString())
{
    auto *box = new QGroupBox(caption);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(6, 2, 6, 4);
    row->addWidget(content, 1);
    if (!unit.isEmpty())
        row->addWidget(new QLabel(unit));
    return box;
}

} // namespace

frmNoiseMonitor::frmNoiseMonitor(Services services, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_services(std::move(services))
    , m_fill(Teal)
{
    setObjectName(QStringLiteral("frmNoiseMonitor"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QLatin1String(Caption));
    m_timer2.setSingleShot(true);
    m_timer2.setInterval(FlashMs);
    connect(&m_timer2, &QTimer::timeout, this, &frmNoiseMonitor::timer2Tick);
    buildFace();
    load();
}

frmNoiseMonitor::~frmNoiseMonitor()
{
    // Unloading without a close event (the program ends) still hands the
    // timer back and tells the main window.
    if (!m_closed) {
        m_closed = true;
        if (m_services.noiseTimer)
            m_services.noiseTimer->stop();
        emit unloaded();
    }
}

void frmNoiseMonitor::buildFace()
{
    setStyleSheet(QStringLiteral("frmNoiseMonitor, QGroupBox { background: black; }"
                                 "QGroupBox { color: yellow; border: 1px solid #808080;"
                                 " margin-top: 1.2em; }"
                                 "QGroupBox::title { subcontrol-origin: margin; left: 6px; }"
                                 "QLabel { color: #00FF00; background: transparent; }"
                                 "QCheckBox { color: yellow; }"));
    m_fraNoise = new QGroupBox;
    auto *chartLayout = new QVBoxLayout(m_fraNoise);
    chartLayout->setContentsMargins(8, 4, 4, 8);
    m_cbMax = new QComboBox;
    m_cbMax->setObjectName(QStringLiteral("cbMax"));
    auto *top = new QHBoxLayout;
    top->addStretch(1);
    top->addWidget(m_cbMax);
    chartLayout->addLayout(top);
    m_chart = new ScaleCanvas;
    m_chart->setObjectName(QStringLiteral("picNoise"));
    m_chart->setBackground(Qt::black);
    m_chart->setMinimumSize(160, 120);
    chartLayout->addWidget(m_chart, 1);
    connect(m_chart, &ScaleCanvas::resized, this, [this] {
        applyScale();
        m_chart->cls();
    });

    auto *levels = new QGroupBox(QStringLiteral("Noise levels"));
    auto *grid = new QGridLayout(levels);
    const char *names[] = {"Maximum", "Average", "Minimum", "Max - Min"};
    for (int i = 0; i < 4; ++i) {
        m_lblWert[i] = new QLabel;
        m_lblWert[i]->setObjectName(QStringLiteral("lblWert%1").arg(i));
        m_lblWert[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(frame(QLatin1String(names[i]), m_lblWert[i], QStringLiteral("mV")), i / 2,
                        i % 2);
    }

    auto *display = new QGroupBox(QStringLiteral("Display"));
    auto *dl = new QVBoxLayout(display);
    m_cbDisplay = new QComboBox;
    m_cbDisplay->setObjectName(QStringLiteral("cbDisplay"));
    m_cbInterval = new QComboBox;
    m_cbInterval->setObjectName(QStringLiteral("cbInterval"));
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(frame(QStringLiteral("Mode"), m_cbDisplay));
    boxes->addWidget(frame(QStringLiteral("Interval"), m_cbInterval));
    dl->addLayout(boxes);
    m_chkWriteLog = new QCheckBox(QStringLiteral(" &write to file"));
    m_chkWriteLog->setObjectName(QStringLiteral("chkWriteLog"));
    dl->addWidget(m_chkWriteLog);
    connect(m_chkWriteLog, &QCheckBox::toggled, this, &frmNoiseMonitor::writeLogChanged);

    m_lblSample = new QLabel;
    m_lblSample->setObjectName(QStringLiteral("lblSample"));
    m_lblSample->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont big = m_lblSample->font();
    big.setPointSizeF(big.pointSizeF() * 2.5);
    big.setBold(true);
    m_lblSample->setFont(big);
    auto *sample = frame(QStringLiteral("Current Sample"), m_lblSample, QStringLiteral("mV"));

    m_lblPower = new QLabel;
    m_lblPower->setObjectName(QStringLiteral("lblPower"));
    m_lblTemp = new QLabel;
    m_lblTemp->setObjectName(QStringLiteral("lblTemp"));
    m_fraPower = frame(QStringLiteral("power"), m_lblPower);
    auto *pt = new QHBoxLayout;
    pt->addWidget(m_fraPower);
    pt->addWidget(frame(QStringLiteral("Temperature"), m_lblTemp));

    m_lblText = new QLabel;
    m_lblText->setObjectName(QStringLiteral("lblText"));
    m_lblText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_lblText->setStyleSheet(QStringLiteral("color: red;"));

    auto *right = new QVBoxLayout;
    right->setSpacing(4);
    right->addWidget(levels);
    right->addWidget(display);
    right->addWidget(sample);
    right->addLayout(pt);
    right->addWidget(m_lblText, 1);

    auto *all = new QHBoxLayout(this);
    all->setContentsMargins(4, 4, 4, 4);
    all->addWidget(m_fraNoise, 1);
    all->addLayout(right);
    resize(720, 420);
}

int frmNoiseMonitor::iniIndex(const char *key, int defaultIndex, int count) const
{
    const int stored = m_services.ini
                           ? m_services.ini->GetNumber(QLatin1String(NoiseMonitorModel::Section),
                                                       QLatin1String(key), defaultIndex)
                           : defaultIndex;
    return NoiseMonitorModel::indexOrFirst(stored, count);
}

void frmNoiseMonitor::writeIni(const char *key, int index)
{
    if (m_services.ini)
        m_services.ini->WriteNumber(QLatin1String(NoiseMonitorModel::Section), QLatin1String(key),
                                    index);
}

void frmNoiseMonitor::load()
{
    m_model.reset();
    if (m_services.noiseTimer)
        m_services.noiseTimer->start();
    for (const auto &c : NoiseMonitorModel::limits())
        m_cbMax->addItem(QLatin1String(c.text), c.data);
    for (const QString &t : NoiseMonitorModel::modeTexts())
        m_cbDisplay->addItem(t);
    for (const auto &c : NoiseMonitorModel::intervals())
        m_cbInterval->addItem(QLatin1String(c.text), c.data);
    // Choices act at once, also while loading.
    connect(m_cbMax, &QComboBox::currentIndexChanged, this, &frmNoiseMonitor::limitChosen);
    connect(m_cbDisplay, &QComboBox::currentIndexChanged, this, &frmNoiseMonitor::modeChosen);
    connect(m_cbInterval, &QComboBox::currentIndexChanged, this, &frmNoiseMonitor::intervalChosen);
    const auto setBox = [](QComboBox *box, int index, auto handler) {
        if (box->currentIndex() == index)
            handler(index);
        else
            box->setCurrentIndex(index);
    };
    setBox(m_cbMax, iniIndex("Limit", NoiseMonitorModel::DefaultLimit, m_cbMax->count()),
           [this](int i) { limitChosen(i); });
    setBox(m_cbDisplay,
           iniIndex("Display", NoiseMonitorModel::DefaultDisplay, m_cbDisplay->count()),
           [this](int i) { modeChosen(i); });
    setBox(m_cbInterval,
           iniIndex("Interval", NoiseMonitorModel::DefaultInterval, m_cbInterval->count()),
           [this](int i) { intervalChosen(i); });
    applyScale();
    m_model.maximum = NoiseMonitorModel::PresetMaximum;
    anzeigeFilter();
    if (m_services.placement)
        m_services.placement->restoreWindowOrCentre(
            this, QString::fromLatin1(windowkeys::frmNoiseMonitor));
    applyColours();
}

void frmNoiseMonitor::anzeigeFilter()
{
    const qint32 type = m_services.sources ? m_services.sources().deviceType : 0;
    m_fraPower->setVisible(type == NoiseMonitorModel::LongRangeDeviceType);
}

void frmNoiseMonitor::modeChosen(int index)
{
    if (index < 0)
        return;
    writeIni("Display", index);
    m_model.setDisplayMode(index);
    m_fraNoise->setTitle(NoiseMonitorModel::frameCaption(index));
    m_chart->cls();
    applyScale();
}

void frmNoiseMonitor::intervalChosen(int index)
{
    if (index < 0)
        return;
    writeIni("Interval", index);
    if (QTimer *t = m_services.noiseTimer) {
        t->stop();
        t->setInterval(m_cbInterval->itemData(index).toInt());
        t->start();
    }
}

void frmNoiseMonitor::limitChosen(int index)
{
    if (index < 0)
        return;
    writeIni("Limit", index);
    m_model.setLimit(m_cbMax->itemData(index).toInt());
    m_chart->cls();
    applyScale();
    redrawAll(false);
}

void frmNoiseMonitor::applyScale()
{
    if (m_chart->width() > 0)
        m_chart->setScale(0, m_model.limit(), NoiseMonitorModel::Slots, 0);
}

void frmNoiseMonitor::drawSlot(int slot, bool flash)
{
    const NoiseMonitorModel::Bar bar = m_model.redrawSlot(slot);
    m_chart->fillBox(slot, 0, slot + 1, bar.erase, m_chart->background());
    const QColor outline = flash ? White : QApplication::palette().color(QPalette::WindowText);
    m_chart->box(slot, 0, slot + 1, bar.height, m_fill, outline);
}

void frmNoiseMonitor::timer2Tick()
{
    m_timer2.stop();
    drawSlot(NoiseMonitorModel::Slots - 1, false);
}

void frmNoiseMonitor::redrawAll(bool flash)
{
    for (int s = 0; s < NoiseMonitorModel::Slots; ++s)
        drawSlot(s, flash && s == NoiseMonitorModel::Slots - 1);
    m_timer2.start();
}

void frmNoiseMonitor::applyColours()
{
    const NoiseMonitorModel::Flags &f = m_model.currentFlags;
    colour(m_lblSample, f.errorWithNoise ? Red : White);
    m_fill = f.errorWithNoise ? Red : Teal;
    for (QLabel *l : m_lblWert)
        colour(l, f.errorWithNoise ? Red : Green);
    colour(m_lblPower, f.errorWithoutNoise ? Red : Green);
    colour(m_lblTemp, f.temperatureAlarm ? Red : Green);
}

void frmNoiseMonitor::ShowNoiseLevel()
{
    const NoiseMonitorModel::Sources sources =
        m_services.sources ? m_services.sources() : NoiseMonitorModel::Sources{};
    m_model.takeSample(sources);
    applyColours();
    m_lblPower->setText(m_model.powerText);
    m_lblTemp->setText(m_model.temperatureText);
    m_lblText->setText(
        QString(m_model.flagText).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    m_lblSample->setText(m_model.sampleText);
    for (int i = 0; i < 4; ++i)
        m_lblWert[i]->setText(m_model.valueText(i));
    redrawAll(true);
    if (m_chkWriteLog->isChecked() && m_services.log) {
        const qint32 length = m_model.writeLog(*m_services.log, sources);
        setWindowTitle(NoiseMonitorModel::logCaption(length, m_services.log->noiseLogFile));
    }
}

void frmNoiseMonitor::writeLogChanged(bool on)
{
    if (!on)
        setWindowTitle(QLatin1String(CaptionLogOff));
}

void frmNoiseMonitor::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmNoiseMonitor::closeEvent(QCloseEvent *event)
{
    if (m_services.noiseTimer)
        m_services.noiseTimer->stop();
    if (m_services.placement)
        m_services.placement->saveWindowPosition(this,
                                                 QString::fromLatin1(windowkeys::frmNoiseMonitor));
    m_closed = true;
    emit unloaded();
    event->accept();
}
