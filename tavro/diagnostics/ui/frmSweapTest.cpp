/*
 * Counts tag reads per step of a power sweep and shows them as a text table and a bar chart. The
 * start button readies the model and fires the soft trigger; from then on newSweap and newRead
 * drive the test from outside, and the model's return value tells when it is over. Those ends and
 * the stop button meet in stopTest, which draws the chart and gives the controls back. Closing the
 * window abandons the test instead, without showing a result.
 */
#include "frmSweapTest.h"

#include "ScaleCanvas.h"
#include "WindowKeys.h"
#include "Windows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QColor LightYellow(255, 255, 192);
const QColor Fill(0, 255, 0);
// The top edge of the label canvas in its own scale, which runs down to 0; the numbers are placed
// at this height.
constexpr double LabelTop = 10;
constexpr int LabelHeight = 24;

} // namespace

frmSweapTest::frmSweapTest(Services services, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("frmSweapTest"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("power sweep read test"));

    auto *grid = new QGridLayout(this);
    m_chartFrame = new QGroupBox(QStringLiteral("readings per scan"), this);
    auto *chartLayout = new QVBoxLayout(m_chartFrame);
    chartLayout->setSpacing(0);
    m_chart = new ScaleCanvas(m_chartFrame);
    m_chart->setObjectName(QStringLiteral("picHistogramm"));
    m_chart->setBackground(LightYellow);
    m_labels = new ScaleCanvas(m_chartFrame);
    m_labels->setObjectName(QStringLiteral("picBeschriftung"));
    m_labels->setBackground(LightYellow);
    m_labels->setFixedHeight(LabelHeight);
    chartLayout->addWidget(m_chart, 1);
    chartLayout->addWidget(m_labels);
    m_textFrame = new QGroupBox(this);
    auto *textLayout = new QVBoxLayout(m_textFrame);
    m_text = new QPlainTextEdit(m_textFrame);
    m_text->setObjectName(QStringLiteral("txtResult"));
    m_text->setReadOnly(true);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setTabStopDistance(40);
    textLayout->addWidget(m_text);
    m_textFrame->setFixedWidth(200);
    m_start = new QPushButton(QStringLiteral("Start test"), this);
    m_start->setObjectName(QStringLiteral("ButtonStartTest"));
    m_start->setDefault(true);
    m_stop = new QPushButton(QStringLiteral("Stop test"), this);
    m_stop->setObjectName(QStringLiteral("ButtonStopTest"));
    m_stop->setEnabled(false);
    grid->addWidget(m_chartFrame, 0, 0, 1, 3);
    grid->addWidget(m_textFrame, 0, 3);
    grid->addWidget(m_start, 1, 0);
    grid->addWidget(m_stop, 1, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(0, 1);
    connect(m_start, &QPushButton::clicked, this, &frmSweapTest::startTest);
    connect(m_stop, &QPushButton::clicked, this, [this] { stopTest(true); });
    // Whichever canvas is resized, both are redrawn, because bars and numbers share the same
    // columns.
    connect(m_chart, &ScaleCanvas::resized, this, &frmSweapTest::zeichne);
    connect(m_labels, &ScaleCanvas::resized, this, &frmSweapTest::zeichne);

    resize(640, 400);
    if (m_services.placement)
        m_services.placement->restorePositionOrCentre(
            this, QString::fromLatin1(windowkeys::frmSweapTest));
}

frmSweapTest::~frmSweapTest()
{
    // Runs after closeEvent or on direct deletion, so abandon may be called twice for one window.
    // m_saved keeps the position from being saved a second time.
    m_model.abandon();
    if (!m_saved && m_services.placement)
        m_services.placement->saveWindowPosition(this,
                                                 QString::fromLatin1(windowkeys::frmSweapTest));
    emit unloaded();
}

void frmSweapTest::startTest()
{
    // The model starts before the trigger fires, so that the first status or read finds a test
    // under way.
    m_model.start();
    showText();
    m_chart->cls();
    m_labels->cls();
    showRunState();
    if (m_services.softTriggerOn)
        m_services.softTriggerOn();
    enableControls(false);
    if (m_services.clearCancel)
        m_services.clearCancel();
}

void frmSweapTest::newSweap(int transmitPower)
{
    // True means the test is over. stopTest refreshes the text itself, hence the early return.
    if (m_model.newSweap(transmitPower)) {
        stopTest(false);
        return;
    }
    showText();
}

void frmSweapTest::newRead()
{
    // A read that does not end the test changes only the model. The table shows it at the next
    // newSweap or at the end, so it is not rebuilt for every tag.
    if (m_model.newRead())
        stopTest(false);
}

void frmSweapTest::stopTest(bool manualStop)
{
    // Comes first, since the title, the text and the chart below all read the stopped model.
    const SweepTestModel::StopOutcome outcome = m_model.stop(manualStop);
    showRunState();
    showText();
    zeichne();
    enableControls(true);
    // The error comes last, when the result is on show and the controls are usable again.
    if (outcome.showError && m_services.showPowerSweepError)
        m_services.showPowerSweepError();
}

void frmSweapTest::showRunState()
{
    setWindowTitle(m_model.running() ? QStringLiteral("test running...")
                                     : QStringLiteral("test result"));
}

void frmSweapTest::enableControls(bool enabled)
{
    m_text->setEnabled(enabled);
    m_chartFrame->setEnabled(enabled);
    m_textFrame->setEnabled(enabled);
    m_start->setEnabled(enabled);
    // The opposite of the start button, so just one of the two can be pressed at a time.
    m_stop->setEnabled(!enabled);
    // Esc presses the stop button while it can be pressed.
    m_stop->setShortcut(enabled ? QKeySequence() : QKeySequence(Qt::Key_Escape));
}

void frmSweapTest::showText()
{
    m_text->setPlainText(m_model.text());
    // setPlainText puts the cursor back to the start; moving it to the end keeps the newest step
    // in view.
    m_text->moveCursor(QTextCursor::End);
}

void frmSweapTest::zeichne()
{
    // Cleared before the check, so a model without steps leaves both canvases empty.
    m_chart->cls();
    m_labels->cls();
    const int steps = m_model.stepCount();
    if (steps == 0)
        return;
    // Step i fills the column from i to i + 1, and the highest count spans the full height. With 5
    // steps and a maximum of 20, x runs from 1 to 6, and a third step of 10 reads stands between 3
    // and 4 at half height.
    m_chart->setScale(1, m_model.maxCount(), steps + 1, 0);
    m_labels->setScale(1, LabelTop, steps + 1, 0);
    const QColor outline = QApplication::palette().color(QPalette::Base);
    for (int i = 1; i <= steps; ++i) {
        m_chart->box(i, 0, i + 1, m_model.count(i), Fill, outline);
        m_labels->text(i, LabelTop, QString::number(i), Qt::black);
    }
}

void frmSweapTest::keyPressEvent(QKeyEvent *event)
{
    // The shared shortcuts come first; true means the key was used and goes no further.
    if (m_services.shortcutKey && m_services.shortcutKey(event))
        return;
    QWidget::keyPressEvent(event);
}

void frmSweapTest::closeEvent(QCloseEvent *event)
{
    // abandon, unlike stopTest, draws nothing and raises no error message in a window that is
    // going away.
    m_model.abandon();
    if (m_services.placement)
        m_services.placement->saveWindowPosition(this,
                                                 QString::fromLatin1(windowkeys::frmSweapTest));
    m_saved = true;
    QWidget::closeEvent(event);
}
