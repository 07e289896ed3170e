/*
 * Runs the tag search: runFinder() sends a trigger, waits until the power sweep has ended, and may
 * move the reader to another power range before the next trigger. The reader's reports arrive
 * through msgPowerStep(), broadcast() and msgPowerOff() while that loop sits in a service call.
 * They update the model, the flags and the display but send nothing to the reader. TagFinderModel
 * decides on the next range, and its answer waits in m_pendingSwitch until the loop picks it up.
 * Because events run during the waits, the window can be closed in mid-loop, and m_inLoop then
 * postpones its deletion.
 */
#include "frmDowser.h"
#include "ModLB.h"
#include "WindowKeys.h"
#include "Windows.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The order has to match both the values array in the constructor and the field indices in
// readSteps().
const char *const FieldNames[5] = {"min power", "power inc", "max power", "max TxTime",
                                   "max Read Time"};
constexpr int BarHeight = 240;

// The text's leading number (0 when it has none).
qint64 leadingNumber(const QString &text)
{
    qsizetype end = 0;
    const QString t = text.trimmed();
    while (end < t.size() && t[end].isDigit())
        ++end;
    // Reading stops at the first character that is not a digit: "12abc" gives 12, while "-5" gives
    // 0 because the sign comes first.
    return t.left(end).toLongLong();
}

} // namespace

frmDowser::frmDowser(Services services, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("frmDowser"));
    setModal(false);
    setWindowTitle(QStringLiteral("Dowser"));

    auto *layout = new QHBoxLayout(this);
    auto *settings = new QGroupBox(QStringLiteral("settings"), this);
    auto *settingsLayout = new QVBoxLayout(settings);
    auto *stepsFrame = new QGroupBox(QStringLiteral("steps"), settings);
    auto *stepsLayout = new QHBoxLayout(stepsFrame);
    m_steps = new QButtonGroup(this);
    for (int i = 1; i <= 3; ++i) {
        auto *button = new QRadioButton(QString::number(i), stepsFrame);
        // The button's id is the step count itself, 1 to 3, so idClicked can pass it straight to
        // the model.
        m_steps->addButton(button, i);
        stepsLayout->addWidget(button);
    }
    settingsLayout->addWidget(stepsFrame);
    const auto defaults = TagFinderModel::defaultSteps();
    for (int s = 0; s < 3; ++s) {
        m_stepFrames[s] =
            new QGroupBox(QStringLiteral("power sweep step") + QString::number(s + 1), settings);
        auto *form = new QFormLayout(m_stepFrames[s]);
        const qint64 values[5] = {defaults[s].minPower, defaults[s].powerInc, defaults[s].maxPower,
                                  defaults[s].maxTxTime, defaults[s].maxReadTime};
        for (int f = 0; f < 5; ++f) {
            auto *edit = new QLineEdit(QString::number(values[f]), m_stepFrames[s]);
            // Limits typing to whole numbers from 0 to 999999999. A field may still be left empty,
            // which readSteps() takes as 0.
            edit->setValidator(new QIntValidator(0, 999999999, edit));
            form->addRow(QLatin1String(FieldNames[f]), edit);
            m_fields[s][f] = edit;
        }
        m_stepFrames[s]->setAutoFillBackground(true);
        settingsLayout->addWidget(m_stepFrames[s]);
    }
    auto *maxPower = new QLineEdit(QString::number(TagFinderModel::FullPower), settings);
    maxPower->setEnabled(false);
    auto *maxForm = new QFormLayout;
    maxForm->addRow(QStringLiteral("max Power"), maxPower);
    settingsLayout->addLayout(maxForm);
    auto *serialLabel = new QLabel(QStringLiteral("&Serial number of the transponder"));
    settingsLayout->addWidget(serialLabel);
    m_serial = new QComboBox(settings);
    m_serial->setObjectName(QStringLiteral("cbSerialNumber"));
    ModLB::makeEditable(m_serial);
    serialLabel->setBuddy(m_serial);
    settingsLayout->addWidget(m_serial);
    auto *selectButton = new QPushButton(QStringLiteral("select"), settings);
    auto *refresh = new QPushButton(QStringLiteral("Refresh List"), settings);
    refresh->setToolTip(QStringLiteral("refresh serial no list"));
    settingsLayout->addWidget(selectButton);
    settingsLayout->addWidget(refresh);
    layout->addWidget(settings);

    auto *middle = new QVBoxLayout;
    m_log = new QListWidget(this);
    m_log->setObjectName(QStringLiteral("List1"));
    middle->addWidget(m_log, 1);
    auto *buttons = new QHBoxLayout;
    m_go = new QPushButton(QStringLiteral("GO"), this);
    m_go->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("cancel"), this);
    // As a shortcut of this button, Escape stops the search instead of reaching QDialog, where it
    // would dismiss the window.
    m_cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    m_sound = new QCheckBox(QStringLiteral("sound"), this);
    m_sound->setChecked(true);
    m_singleShot = new QCheckBox(QStringLiteral("singleshot"), this);
    buttons->addWidget(m_go);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_sound);
    buttons->addWidget(m_singleShot);
    middle->addLayout(buttons);
    auto *recent = new QGroupBox(QStringLiteral("recent power"), this);
    auto *recentLayout = new QVBoxLayout(recent);
    m_power = new QLabel(QStringLiteral("0"), recent);
    m_power->setObjectName(QStringLiteral("LabelPower"));
    QFont big = m_power->font();
    big.setPointSize(28);
    m_power->setFont(big);
    m_power->setEnabled(false);
    recentLayout->addWidget(m_power);
    middle->addWidget(recent);
    layout->addLayout(middle, 1);

    m_barReference = new QFrame(this);
    m_barReference->setObjectName(QStringLiteral("Shape2"));
    m_barReference->setFixedSize(24, BarHeight);
    m_bar = new QFrame(m_barReference);
    m_bar->setObjectName(QStringLiteral("Shape1"));
    m_bar->setFrameShape(QFrame::Box);
    // Starts with no height at the lower edge of the reference frame; showBar() lets it grow
    // upwards from there.
    m_bar->setGeometry(0, BarHeight, 24, 0);
    m_bar->setStyleSheet(QStringLiteral("QFrame#Shape1 { border: 1px solid rgb(0,160,0); }"));
    layout->addWidget(m_barReference, 0, Qt::AlignBottom);

    m_flash = new QTimer(this);
    m_flash->setSingleShot(true);
    m_flash->setInterval(FlashMs);
    // The special value -2 ends the flash and redraws the bar without changing its height.
    connect(m_flash, &QTimer::timeout, this, [this] { showBar(-2); });

    connect(m_go, &QPushButton::clicked, this, &frmDowser::runFinder);
    connect(m_cancel, &QPushButton::clicked, this, &frmDowser::cancelFinder);
    connect(refresh, &QPushButton::clicked, this, &frmDowser::refreshList);
    connect(selectButton, &QPushButton::clicked, this, &frmDowser::select);
    connect(m_steps, &QButtonGroup::idClicked, this, [this](int id) { m_model.setStepCount(id); });
    setStepCount(2);
    refreshList();
    // A fixed frame: its place only.
    if (m_services.placement)
        m_services.placement->restorePositionOrCentre(this,
                                                      QString::fromLatin1(windowkeys::frmDowser));
}

frmDowser::~frmDowser()
{
    // Going while shown (a close stored it already).
    if (isVisible())
        savePlacement();
    m_closing = true;
    m_running = false;
    // closeEvent() has already sent the signal for a window that was closed; this covers one
    // destroyed without a close.
    if (!m_unloadedSent)
        emit unloaded();
}

void frmDowser::setStepCount(int count)
{
    // The model is set directly because checking a button from code does not emit idClicked. The
    // count is then read back, so the button shows what the model holds.
    m_model.setStepCount(count);
    if (QAbstractButton *b = m_steps->button(m_model.stepCount()))
        b->setChecked(true);
}

void frmDowser::refreshList()
{
    m_serial->clear();
    if (m_services.serialNumbers)
        m_serial->addItems(m_services.serialNumbers());
    if (m_serial->count() > 0)
        m_serial->setCurrentIndex(0);
}

void frmDowser::select()
{
    const QString hex = m_serial->currentText().trimmed();
    QByteArray bytes;
    // Two hex characters make one byte, and an odd last one stands alone: "A1B2C" becomes A1, B2,
    // 0C. The digit count, 5 here, is passed along separately, since the bytes alone no longer
    // show it. A pair that is not hex becomes 0.
    for (qsizetype i = 0; i < hex.size(); i += 2)
        bytes.append(char(hex.mid(i, 2).toUInt(nullptr, 16)));
    // Empty text still yields one zero byte, sent with a digit count of 0.
    if (bytes.isEmpty())
        bytes.append('\0');
    if (!m_services.sendSelection)
        return;
    m_services.sendSelection(TagFinderModel::selectionMessage(bytes, int(hex.size())));
    m_services.sendSelection(TagFinderModel::selectionOptionMessage());
}

void frmDowser::addLog(const QString &line)
{
    // Old rows are dropped in a batch once the limit is passed, not one for each new line.
    // takeItem() hands over ownership, hence the delete; on an empty list it returns null, which
    // delete accepts.
    if (m_log->count() > TagFinderModel::LogLimit)
        for (int i = 0; i < TagFinderModel::LogDrop; ++i)
            delete m_log->takeItem(0);
    m_log->addItem(line);
    // Selecting the newest row also scrolls it into view.
    m_log->setCurrentRow(m_log->count() - 1);
}

// Called once for each GO, so edits to the fields during a search count only from the next one,
// while the step buttons act on the model at once.
void frmDowser::readSteps()
{
    for (int s = 0; s < 3; ++s) {
        TagFinderModel::Step &step = m_model.steps[s];
        step.minPower = quint8(leadingNumber(m_fields[s][0]->text()));
        step.powerInc = quint8(leadingNumber(m_fields[s][1]->text()));
        step.maxPower = quint8(leadingNumber(m_fields[s][2]->text()));
        step.maxTxTime = qint32(leadingNumber(m_fields[s][3]->text()));
        step.maxReadTime = qint32(leadingNumber(m_fields[s][4]->text()));
    }
    // checkedId() is -1 when no button is checked; two steps are assumed then.
    m_model.setStepCount(m_steps->checkedId() > 0 ? m_steps->checkedId() : 2);
}

void frmDowser::runFinder()
{
    if (m_running)
        return;
    // m_running becomes true only further down, so until then the disabled button is what keeps a
    // second click from starting another loop.
    m_go->setEnabled(false);
    m_go->setStyleSheet(QStringLiteral("background: red;"));
    readSteps();
    switchToMaxPower();
    if (m_services.setCancel)
        m_services.setCancel(false);
    m_running = true;
    m_model.triggerSent = false;
    m_inLoop = true;
    while (m_running) {
        if (m_closing)
            break;
        // Has to come before the trigger, so that the new sweep already runs in the new range.
        applyPendingSwitch();
        if (!m_model.triggerSent) {
            addLog(QStringLiteral("trigger senden"));
            // The sweep starts with the trigger: its reads and its end may
            // come in while the finder waits for the trigger's reply, and
            // belong to this sweep.
            m_model.tagRead = false;
            // If this were set after the send, it would overwrite the false that msgPowerOff()
            // stores when the sweep ends during that wait, and the loop would go on waiting for an
            // end already reported.
            m_model.triggerSent = true;
            if (m_services.sendAndWaitAny)
                m_services.sendAndWaitAny(
                    {TagFinderModel::CmdTrigger, QByteArray(1, char(TagFinderModel::TriggerByte))},
                    TagFinderModel::TriggerReplySeconds);
        }
        if (m_services.waitUntil)
            m_services.waitUntil([this] {
                // Wakes on a stop, a close, the end of the sweep or a requested switch. The loop
                // condition and the steps above then sort out which one it was.
                return !m_running || m_closing || !m_model.triggerSent || m_pendingSwitch != 0;
            });
        else
            break;
    }
    // With singleshot, the handler that ends the loop also stores a switch, so the last one is
    // carried out here instead of lingering until the next GO.
    if (!m_closing)
        applyPendingSwitch();
    m_inLoop = false;
    if (m_closing) {
        // Closed while the loop ran: gone once the loop has let go.
        deleteLater();
        return;
    }
    m_go->setEnabled(true);
    m_go->setStyleSheet(QString());
}

void frmDowser::cancelFinder()
{
    if (m_services.setCancel)
        m_services.setCancel(true);
    // Only asks the loop to end: runFinder() notices on its next check and still applies a waiting
    // switch before it returns.
    m_running = false;
}

void frmDowser::switchToMaxPower()
{
    addLog(QStringLiteral("schalte auf maxpower"));
    if (m_services.sendAndWaitAny)
        for (const TagFinderModel::Message &m : TagFinderModel::fullPowerMessages())
            m_services.sendAndWaitAny(m, TagFinderModel::ConfigReplySeconds);
    m_model.setState(TagFinderModel::SearchFull);
    // No frame matches 0, so this clears the marking of all three steps.
    markStep(0);
}

// Here n counts from 1 and must be 1 to 3. Step 1 takes its settings from steps[0] and puts the
// model in state 2.
void frmDowser::switchToStep(int n)
{
    addLog(QStringLiteral("schalte auf stufe ") + QString::number(n));
    if (m_services.sendAndWaitAny)
        for (const TagFinderModel::Message &m : TagFinderModel::stepMessages(m_model.steps[n - 1]))
            m_services.sendAndWaitAny(m, TagFinderModel::ConfigReplySeconds);
    m_model.setState(n + 1);
    markStep(n);
}

void frmDowser::markStep(int n)
{
    for (int s = 0; s < 3; ++s) {
        const bool marked = s + 1 == n;
        QFont f = m_stepFrames[s]->font();
        f.setBold(marked);
        m_stepFrames[s]->setFont(f);
        m_stepFrames[s]->setStyleSheet(marked ? QStringLiteral("QGroupBox { background: red; }")
                                              : QString());
    }
}

void frmDowser::msgPowerStep(int power)
{
    if (power < 0)
        return;
    addLog(QStringLiteral("power step ") + QString::number(power));
}

void frmDowser::broadcast(int code)
{
    if (code != 1 && code != 2)
        return;
    // runFinder() clears this before each trigger, so a single read at some point in the sweep is
    // enough to mark it.
    m_model.tagRead = true;
    addLog(QStringLiteral("TAG gelesen"));
}

void frmDowser::msgPowerOff(int power)
{
    const TagFinderModel::Reaction r = m_model.powerOff(power);
    // An ignored report must leave the trigger flag alone, or the loop would send a new trigger
    // while it still counts the sweep as running.
    if (r.ignored)
        return;
    addLog(QStringLiteral("POWER OFF at ") + QString::number(power));
    // This releases the loop's wait. Unless singleshot also stops the loop below, the next pass
    // sends a new trigger.
    m_model.triggerSent = false;
    if (m_singleShot->isChecked())
        m_running = false;
    m_power->setText(QString::number(power));
    QFont f = m_power->font();
    f.setBold(r.tagRead);
    m_power->setFont(f);
    m_power->setEnabled(r.tagRead);
    // The fraction is capped at 1 so that the bar cannot outgrow its frame; -1 stands for red.
    showBar(r.barRed ? -1 : qMin(r.barFraction, 1.0));
    if (r.tagRead) {
        if (m_sound->isChecked() && m_services.beep)
            m_services.beep(TagFinderModel::keyFrequency(TagFinderModel::toneKey(power)),
                            TagFinderModel::ToneMs);
        m_bar->setProperty("flash", true);
        // Set after showBar() and without going through it, so the flash is green even when the
        // bar has already turned red. The timer's redraw brings the lasting colour back.
        m_bar->setStyleSheet(QStringLiteral(
            "QFrame#Shape1 { background: rgb(0,255,0); border: 1px solid rgb(0,160,0); }"));
        // Starting a running timer restarts it, so another read within the interval prolongs the
        // flash.
        m_flash->start();
    }
    // The loop switches (it waits for the reader's replies, which reach
    // the program only after this status handler has returned).
    m_pendingSwitch = r.switchTo;
}

void frmDowser::applyPendingSwitch()
{
    const int target = m_pendingSwitch;
    // Cleared before the switch is made: switching waits for replies, and a target stored by
    // msgPowerOff() meanwhile would be lost if the reset came afterwards.
    m_pendingSwitch = 0;
    if (target == -1)
        switchToMaxPower();
    else if (target > 0)
        switchToStep(target);
}

void frmDowser::showBar(double fraction)
{
    // -2: the flash ends; the height stays. -1: no height left to show.
    if (fraction > -2) {
        // The top edge moves with the height because y grows downwards: 0.25 gives a height of 60
        // at y 180, so the foot stays at 240. Turning red keeps the last height.
        if (fraction < 0)
            m_barRed = true;
        else
            m_bar->setGeometry(0, BarHeight - int(BarHeight * fraction), m_bar->width(),
                               int(BarHeight * fraction));
    } else {
        m_bar->setProperty("flash", false);
    }
    const bool flash = m_bar->property("flash").toBool();
    const QString border =
        m_barRed ? QStringLiteral("rgb(255,0,0)") : QStringLiteral("rgb(0,160,0)");
    // Red wins over the flash colour, and without either the bar is only an outline.
    const QString fill = m_barRed ? QStringLiteral("rgb(255,0,0)")
                         : flash  ? QStringLiteral("rgb(0,255,0)")
                                  : QStringLiteral("transparent");
    m_bar->setStyleSheet(QStringLiteral("QFrame#Shape1 { background: %1; border: 1px solid %2; }")
                             .arg(fill, border));
}

void frmDowser::savePlacement()
{
    if (m_services.placement)
        m_services.placement->saveWindowPosition(this, QString::fromLatin1(windowkeys::frmDowser));
}

void frmDowser::closeEvent(QCloseEvent *event)
{
    m_closing = true;
    QDialog::closeEvent(event);
    if (!event->isAccepted())
        return;
    savePlacement();
    m_running = false;
    // The destructor runs later and checks this, so the signal is not sent twice.
    m_unloadedSent = true;
    emit unloaded();
    // While the loop is on the stack it still uses the members, so runFinder() schedules the
    // deletion itself once it has left the loop.
    if (!m_inLoop)
        deleteLater();
}
