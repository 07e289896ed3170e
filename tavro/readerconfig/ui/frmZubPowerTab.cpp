/*
 * Shows the reader's table of power presets as text boxes, with two sliders that act on the boxes
 * of the current power and modulation values. The boxes hold the working data: sliders write into
 * them, typing moves the sliders, and sending or saving reads them. A change to one of the two
 * current boxes starts a shared timer, and when it runs out the whole table is sent if live update
 * is ticked. Flags keep boxes and sliders from setting each other off in a loop. Which boxes are
 * current is worked out each time the window becomes active.
 */
#include "frmZubPowerTab.h"

#include "BoxChain.h"
#include "CIniFile.h"
#include "CZub.h"
#include "CommandSender.h"
#include "ProgramTitle.h"
#include "ReaderCommands.h"
#include "Windows.h"
#include "ZubPowerTable.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr char ColumnHeads[] = "    power          mod1           mod2         mod3         mod4";
constexpr int PowerTableArea = 128;
constexpr int MaxDelayMs = 32767;

// A value outside 1 to MaxDelayMs is replaced by the default, not cut to the nearest limit: 40000
// gives DefaultDelayMs, not 32767. Without a settings file the default applies too.
int delaySetting(const CIniFile *ini, const char *key)
{
    const int v = ini ? ini->GetNumber(QLatin1String(zubpower::Section), QLatin1String(key),
                                       zubpower::DefaultDelayMs)
                      : zubpower::DefaultDelayMs;
    return v >= 1 && v <= MaxDelayMs ? v : zubpower::DefaultDelayMs;
}

void setMark(QLineEdit *box, bool bold, const QColor &background)
{
    QFont f = box->font();
    f.setBold(bold);
    box->setFont(f);
    QPalette p = box->palette();
    p.setColor(QPalette::Base, background);
    box->setPalette(p);
}

void setLabelBackground(QLabel *label, const QColor &background)
{
    // A label does not paint its own background unless this is set, so the colour would not show.
    label->setAutoFillBackground(true);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, background);
    label->setPalette(p);
}
} // namespace

frmZubPowerTab::frmZubPowerTab(ZubPowerTabServices services, QWidget *owner)
    : QDialog(owner)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("frmZubPowerTab"));
    // Must come first: the code below uses the layout and the check box that build() creates.
    build();
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Load.
    setWindowTitle(programTitle() + QStringLiteral(" : Power Presets"));
    if (m_services.windows)
        m_services.windows->restorePositionOrCentre(this, QLatin1String(PlacementKey));
    // -1 stands for no current box; the sliders then have nothing to write to until
    // markCurrentPreset() finds one.
    m_powerBox = -1;
    m_modBox = -1;
    // Any number but 0 counts as on, which fits the -1 written for a ticked box. setChecked() does
    // not emit clicked, so loading the setting does not write it back.
    if (m_services.ini)
        chkLiveUpdate->setChecked(m_services.ini->GetNumber(QLatin1String(zubpower::Section),
                                                            QStringLiteral("LiveUpdate"), 0) != 0);
    // Both delays are read once, here; a later change in the settings file takes effect in the
    // next window created.
    m_keyboardDelay = delaySetting(m_services.ini, "updateTimeKeyboard");
    m_sliderDelay = delaySetting(m_services.ini, "updateTimeSlider");
}

frmZubPowerTab::~frmZubPowerTab() = default;

void frmZubPowerTab::build()
{
    menuBar = new QMenuBar(this);
    QMenu *file = menuBar->addMenu(QStringLiteral("&File"));
    mnuLoadConfiguration = file->addAction(QStringLiteral("&Load settings..."));
    mnuSaveConfiguration = file->addAction(QStringLiteral("&Save settings..."));
    file->addSeparator();
    mnuExit = file->addAction(QStringLiteral("E&xit"));
    connect(mnuLoadConfiguration, &QAction::triggered, this, [this] { openPowerPresets(); });
    connect(mnuSaveConfiguration, &QAction::triggered, this, [this] { savePowerPresetsAs(); });
    connect(mnuExit, &QAction::triggered, this, &QWidget::close);

    auto *digits = new BoxChain(BoxChain::Keys::Digits, this);
    auto *table = new QGroupBox(QStringLiteral("power settings"));
    auto *rows = new QVBoxLayout(table);
    for (int p = 0; p < zubpower::Presets; ++p) {
        auto *row = new QGroupBox(QString::number(p) + QLatin1String(ColumnHeads));
        auto *rl = new QHBoxLayout(row);
        for (int k = 0; k < zubpower::ValuesPerPreset; ++k) {
            // One flat index runs through all rows, in the order of the table bytes. With five
            // values per preset, mod3 of preset 2 is box 2 * 5 + 3 = 13.
            const int i = p * zubpower::ValuesPerPreset + k;
            auto *box = new QLineEdit;
            // Three characters are enough for any byte value up to 255. A number such as 999 also
            // fits, as the range is checked only when the table is sent.
            box->setMaxLength(3);
            box->setFixedWidth(48);
            digits->addSingle(box);
            Text1[size_t(i)] = box;
            rl->addWidget(box);
            connect(box, &QLineEdit::textChanged, this, [this, i] { boxChanged(i); });
        }
        Frame1[size_t(p)] = row;
        rows->addWidget(row);
    }

    cmdGetTab = new QPushButton(QStringLiteral("Get Values"));
    cmdSendTab = new QPushButton(QStringLiteral("Set Values"));
    // This only asks for the table. The boxes stay as they are until showValues() is given the
    // bytes.
    connect(cmdGetTab, &QPushButton::clicked, this,
            [this] { m_services.commands->readParameters(PowerTableArea); });
    connect(cmdSendTab, &QPushButton::clicked, this, [this] { sendPowerTable(); });

    auto *controls = new QGroupBox(QStringLiteral("controls"));
    auto *cg = new QGridLayout(controls);
    sldPower = new QSlider(Qt::Vertical);
    sldMod = new QSlider(Qt::Vertical);
    lblPower = new QLabel(QStringLiteral("&power"));
    lblMod = new QLabel(QStringLiteral("&mod"));
    lblPower->setBuddy(sldPower);
    lblMod->setBuddy(sldMod);
    for (QSlider *s : {sldPower, sldMod}) {
        s->setRange(0, zubpower::MaxValue);
        s->setMinimumHeight(260);
        // The filter watches the focus, so that eventFilter() can show the slider's label in bold.
        s->installEventFilter(this);
        // valueChanged is also emitted when setSliderFromText() sets the value; m_settingSlider
        // keeps those changes away from sliderMoved().
        connect(s, &QSlider::valueChanged, this, [this, s] {
            if (!m_settingSlider)
                sliderMoved(s);
        });
        // While a slider is held, startUpdateTimer() does nothing, so a drag updates the box at
        // each step but causes no sending. The release clears the flag first and then starts the
        // delay.
        connect(s, &QSlider::sliderPressed, this, [this] { m_sliderHeld = true; });
        connect(s, &QSlider::sliderReleased, this, [this] {
            m_sliderHeld = false;
            startUpdateTimer(m_sliderDelay);
        });
    }
    cg->addWidget(sldPower, 0, 0, Qt::AlignHCenter);
    cg->addWidget(sldMod, 0, 1, Qt::AlignHCenter);
    cg->addWidget(lblPower, 1, 0, Qt::AlignHCenter);
    cg->addWidget(lblMod, 1, 1, Qt::AlignHCenter);
    chkLiveUpdate = new QCheckBox(QStringLiteral("live update"));
    cg->addWidget(chkLiveUpdate, 2, 0, 1, 2);
    connect(chkLiveUpdate, &QCheckBox::clicked, this, [this](bool on) {
        if (m_services.ini)
            m_services.ini->WriteNumber(QLatin1String(zubpower::Section),
                                        QStringLiteral("LiveUpdate"), on ? -1 : 0);
    });

    timerUpdate = new QTimer(this);
    // The timer fires once per start, so one pause after the last change leads to one sending.
    timerUpdate->setSingleShot(true);
    timerUpdate->setInterval(zubpower::DefaultDelayMs);
    connect(timerUpdate, &QTimer::timeout, this, [this] { timerFired(); });

    auto *right = new QVBoxLayout;
    right->addWidget(cmdGetTab);
    right->addWidget(cmdSendTab);
    right->addWidget(controls);
    right->addStretch();
    auto *body = new QHBoxLayout;
    body->addWidget(table);
    body->addLayout(right);
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addLayout(body);
}

// The texts are returned in flat index order, the order on which setPayload() and savePresets()
// depend here for a box number to match its place in Text1.
QStringList frmZubPowerTab::boxes() const
{
    QStringList out;
    for (QLineEdit *box : Text1)
        out << box->text();
    return out;
}

// Fills the boxes from the table bytes and brings the window to the front. Short data leaves the
// remaining boxes unchanged, and surplus bytes are ignored.
void frmZubPowerTab::showValues(const QByteArray &data)
{
    // Mutes boxChanged(). Without it, filling a current box would start the timer and live update
    // could send the table just read straight back.
    m_tableUpdating = true;
    // The cast to quint8 matters where char is signed: the byte 0xC8 must show as 200, not -56.
    for (int i = 0; i < zubpower::TableBytes && i < data.size(); ++i)
        Text1[size_t(i)]->setText(QString::number(quint8(data.at(i))));
    m_tableUpdating = false;
    show();
    raise();
    activateWindow();
}

void frmZubPowerTab::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // The event arrives both on gaining and on losing activation; only the gain refreshes the
    // marks and sliders.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        refreshPresetView();
}

void frmZubPowerTab::refreshPresetView()
{
    // The marks come first because the sliders take their values from the box numbers found there.
    markCurrentPreset();
    setSlidersFromText();
}

// Colours the current power box yellow and the current modulation box green, gives the matching
// label the same colour and remembers the box numbers for the sliders. All other boxes go back to
// plain.
void frmZubPowerTab::markCurrentPreset()
{
    const QColor face = palette().color(QPalette::Button);
    const QColor window = palette().color(QPalette::Base);
    // Both labels are reset first, so that a label loses its colour when no box is found for it.
    setLabelBackground(lblPower, face);
    setLabelBackground(lblMod, face);
    const zubpower::Marking m =
        zubpower::marking(m_services.zub->PowerAndModSettings(), m_services.zub->modIndex());
    for (int i = 0; i < zubpower::TableBytes; ++i) {
        QLineEdit *box = Text1[size_t(i)];
        // Power is tested first, so a box named for both would be marked as the power box.
        if (m.powerBox && i == *m.powerBox) {
            setMark(box, true, Qt::yellow);
            m_powerBox = i;
            setLabelBackground(lblPower, Qt::yellow);
        } else if (m.modBox && i == *m.modBox) {
            setMark(box, true, Qt::green);
            m_modBox = i;
            setLabelBackground(lblMod, Qt::green);
        } else {
            setMark(box, false, window);
        }
    }
}

// Does nothing when no box is current, or when this slider is itself the source of the text
// change.
void frmZubPowerTab::setSliderFromText(int index, QSlider *slider)
{
    const bool moving = slider == sldPower ? m_powerMoving : m_modMoving;
    if (index < 0 || index >= zubpower::TableBytes || moving)
        return;
    const int v = zubpower::sliderValue(Text1[size_t(index)]->text());
    // Without the flag the slider would write its number back into the box and could replace what
    // the user is typing, such as 07 by 7.
    m_settingSlider = true;
    slider->setValue(v);
    m_settingSlider = false;
    slider->setToolTip(QString::number(v));
}

void frmZubPowerTab::setSlidersFromText()
{
    setSliderFromText(m_powerBox, sldPower);
    setSliderFromText(m_modBox, sldMod);
}

// Passes a slider move on to its box. Setting the text runs boxChanged(), which tries to set the
// slider again; the moving flag makes setSliderFromText() return, and the same flag stops a nested
// call here.
void frmZubPowerTab::sliderMoved(QSlider *slider)
{
    bool &moving = slider == sldPower ? m_powerMoving : m_modMoving;
    if (moving)
        return;
    moving = true;
    const int n = slider->value();
    (slider == sldPower ? m_lastPower : m_lastMod) = n;
    slider->setToolTip(QString::number(n));
    const int box = slider == sldPower ? m_powerBox : m_modBox;
    if (box != -1)
        Text1[size_t(box)]->setText(QString::number(n));
    moving = false;
    // The text change has already started the timer with the keyboard delay through boxChanged().
    // For the power slider it is started again with the slider delay.
    if (slider == sldPower)
        startUpdateTimer(m_sliderDelay);
}

// Only the two current boxes move a slider and start the timer. A change in another box waits
// there and goes out with the next sending, since the whole table is sent each time.
void frmZubPowerTab::boxChanged(int i)
{
    if (m_tableUpdating)
        return;
    m_tableUpdating = true;
    if (i == m_powerBox) {
        setSliderFromText(i, sldPower);
        startUpdateTimer(m_keyboardDelay);
    } else if (i == m_modBox) {
        setSliderFromText(i, sldMod);
        startUpdateTimer(m_keyboardDelay);
    }
    m_tableUpdating = false;
}

// Each call starts the wait afresh. With a delay of 500 ms and changes at 0, 200 and 400 ms, the
// timer fires at about 900 ms.
void frmZubPowerTab::startUpdateTimer(int ms)
{
    if (m_sliderHeld)
        return;
    timerUpdate->stop();
    timerUpdate->setInterval(ms);
    timerUpdate->start();
}

void frmZubPowerTab::timerFired()
{
    // The box is read when the time is up, so unticking it during the delay still prevents the
    // sending.
    if (chkLiveUpdate->isChecked())
        sendPowerTable();
    timerUpdate->stop();
}

// The table goes out whole or not at all: a badBox of 0 or more names the box that failed, and
// nothing is sent. Live update comes through here too, so the message can also appear after a
// pause in typing.
void frmZubPowerTab::sendPowerTable()
{
    const zubpower::Payload p = zubpower::setPayload(boxes());
    if (p.badBox >= 0) {
        m_services.presenter(zubpower::outOfRangeText(p.badBox, Text1[size_t(p.badBox)]->text()),
                             programTitle(), MsgBox::OkOnly | MsgBox::Critical);
        return;
    }
    m_services.sender->sendBusCommandBytes(zubpower::Command, p.data);
}

CParameterFile::FileQuestion frmZubPowerTab::fileQuestion(const QString &title)
{
    CParameterFile::FileQuestion q;
    q.owner = this;
    q.title = title;
    q.filter = QLatin1String(zubpower::Filter);
    q.filterIndex = 1;
    q.defaultExtension = QLatin1String(zubpower::DefaultExtension);
    return q;
}

// Without a file dialog service the command does nothing, and an empty name means that no file was
// chosen.
void frmZubPowerTab::openPowerPresets()
{
    if (!m_services.fileDialog)
        return;
    CParameterFile::FileQuestion q = fileQuestion(QStringLiteral("load power settings from"));
    q.fileMustExist = true;
    const QString file = m_services.fileDialog(q);
    if (!file.isEmpty())
        loadPowerPresets(file);
}

// An empty list of boxes marks a failed load; the message then tells why and the table stays
// untouched.
void frmZubPowerTab::loadPowerPresets(const QString &file)
{
    const zubpower::LoadResult r = zubpower::loadPresets(file, programTitle());
    if (r.boxes.isEmpty()) {
        m_services.presenter(r.message, programTitle(), MsgBox::OkOnly);
        return;
    }
    // m_tableUpdating is not set here, unlike in showValues(). A changed text in a current box
    // therefore moves its slider and starts the timer, and with live update ticked the loaded
    // table is sent. The timer needs the event loop, so it cannot fire before the loop has filled
    // the boxes.
    for (int i = 0; i < zubpower::TableBytes && i < r.boxes.size(); ++i)
        Text1[size_t(i)]->setText(r.boxes.at(i));
    m_services.presenter(r.message, programTitle(), MsgBox::OkOnly | MsgBox::Information);
}

void frmZubPowerTab::savePowerPresetsAs()
{
    if (!m_services.fileDialog)
        return;
    CParameterFile::FileQuestion q = fileQuestion(QStringLiteral("save power settings as"));
    q.save = true;
    q.overwritePrompt = true;
    const QString file = m_services.fileDialog(q);
    if (file.isEmpty())
        return;
    savePowerPresets(zubpower::presetFileName(file), QString());
}

// Writes the box texts as they stand, without the range check made for sending. today must be set
// in the services, as it is called without a test. On failure the user sees the error and the
// caller gets false.
bool frmZubPowerTab::savePowerPresets(const QString &file, const QString &comment)
{
    const zubpower::FileInfo info{programTitle(), m_services.generatorVersion, m_services.today()};
    if (const auto error = zubpower::savePresets(file, boxes(), comment, info)) {
        m_services.presenter(QStringLiteral("could not write %1 (%2)").arg(file, *error),
                             programTitle(), MsgBox::OkOnly | MsgBox::Critical);
        return false;
    }
    return true;
}

bool frmZubPowerTab::eventFilter(QObject *watched, QEvent *event)
{
    // A slider with the focus shows its label in bold.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        // Any watched object other than the two sliders gives no label and is left alone.
        QLabel *label = watched == sldPower ? lblPower : watched == sldMod ? lblMod : nullptr;
        if (label) {
            QFont f = label->font();
            f.setBold(event->type() == QEvent::FocusIn);
            label->setFont(f);
        }
    }
    // Handing the event on lets the slider still receive its focus change.
    return QDialog::eventFilter(watched, event);
}

void frmZubPowerTab::keyPressEvent(QKeyEvent *event)
{
    // The window has no cancel button: Escape does not close it ("E&xit"
    // and the close box do).
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

// "E&xit" calls close() and so comes through here as well, which saves the position for the next
// window to restore.
void frmZubPowerTab::closeEvent(QCloseEvent *event)
{
    if (m_services.windows)
        m_services.windows->saveWindowPosition(this, QLatin1String(PlacementKey));
    QDialog::closeEvent(event);
}
