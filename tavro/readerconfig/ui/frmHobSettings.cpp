/*
 * Shows the settings held in a CHob and writes the edited ones back. HobSettingsWindows listens
 * for CHob::configurationReceived, creates the window if none exists, shows it and has it filled
 * through HobSettingsForm::fill(). Edits stay in the controls and only mark the caption until SET,
 * which stores them in the CHob and then calls modHob. GET closes the window before it asks for
 * the configuration, and the next configurationReceived opens it again. Closing also deletes the
 * window, so the code works on copied callbacks and a QPointer wherever a close can come in
 * between.
 */
#include "frmHobSettings.h"

#include "CHob.h"
#include "HobSettingsForm.h"
#include "StandardIcons.h"
#include "TextBoxFilter.h"
#include "WindowKeys.h"
#include "Windows.h"
#include "modHob.h"
#include "utl.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QString PlacementKey = QLatin1String(windowkeys::frmHobSettings);
constexpr int InfoIconPx = 32;

// Limits length and keys only. The upper bound of the value is applied by clampText() on each
// change of the text.
QLineEdit *numberBox()
{
    auto *box = new QLineEdit;
    box->setMaxLength(HobSettingsForm::MaxDigits);
    TextBoxFilter::install(box, &utl::digitKeyFilter, true);
    return box;
}

// The frame's own state and that of every control inside it.
void enableFrame(QGroupBox *frame, bool enabled)
{
    frame->setEnabled(enabled);
}

} // namespace

frmHobSettings::frmHobSettings(CHob &hob, modHob &hobConfig, Services services, QWidget *owner)
    : QWidget(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_hob(hob)
    , m_hobConfig(hobConfig)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("frmHobSettings"));
    // close() schedules the deletion, so the object still exists, hidden, until control returns to
    // the event loop.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(HobSettingsForm::caption(false));

    fraReading_Time = new QGroupBox(QStringLiteral("reading time"));
    txtReading_Time = numberBox();
    (new QHBoxLayout(fraReading_Time))->addWidget(txtReading_Time);
    fraFilter_Time = new QGroupBox(QStringLiteral("filter time"));
    txtFilter_Time = numberBox();
    (new QHBoxLayout(fraFilter_Time))->addWidget(txtFilter_Time);
    fraActive_Readers = new QGroupBox(QStringLiteral("active readers"));
    auto *readers = new QVBoxLayout(fraActive_Readers);
    for (size_t i = 0; i < chkActiveReaders.size(); ++i) {
        chkActiveReaders[i] = new QCheckBox(QStringLiteral("Reader %1").arg(i + 1));
        readers->addWidget(chkActiveReaders[i]);
        // toggled also fires for setChecked() when the state changes, so filling the window sets
        // the mark as well; showKonfigurationsRegister() takes it off afterwards.
        connect(chkActiveReaders[i], &QCheckBox::toggled, this, [this] { markModified(); });
    }

    cmdRequest = new QPushButton(QStringLiteral("&GET Configuration"));
    cmdRequest->setDefault(true);
    cmdRequest->setAutoDefault(true);
    cmdSet = new QPushButton(QStringLiteral("&SET Configuration"));
    cmdReset = new QPushButton(QStringLiteral("&RESET to Factory Settings..."));

    lblInfo = new QLabel;
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setFrameShape(QFrame::Box);
    // A label does not paint its background by default; without this the tooltip colour set below
    // would not show.
    lblInfo->setAutoFillBackground(true);
    QPalette tip = lblInfo->palette();
    tip.setColor(QPalette::Window, tip.color(QPalette::ToolTipBase));
    tip.setColor(QPalette::WindowText, tip.color(QPalette::ToolTipText));
    lblInfo->setPalette(tip);
    lblInfo->setWordWrap(true);
    lblInfo->hide();
    imgInfo = new QLabel;
    imgInfo->setPixmap(standardicons::icon(style(), QStyle::SP_MessageBoxInformation)
                           .pixmap(InfoIconPx, InfoIconPx));
    imgInfo->hide();

    auto *grid = new QGridLayout(this);
    // Keeps the window at the size its content needs, so it grows and shrinks as the notice and
    // the RESET button are shown or hidden.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->addWidget(fraReading_Time, 0, 0);
    grid->addWidget(fraFilter_Time, 1, 0);
    grid->addWidget(fraActive_Readers, 0, 1, 2, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdRequest);
    buttons->addWidget(cmdSet);
    buttons->addWidget(cmdReset);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 2, 1);
    auto *info = new QHBoxLayout;
    info->addWidget(imgInfo, 0, Qt::AlignTop);
    info->addWidget(lblInfo, 1);
    grid->addLayout(info, 2, 0, 1, 3);

    // textChanged, unlike textEdited, also reports setText(), so values coming from the
    // configuration are clamped like typed ones.
    connect(txtReading_Time, &QLineEdit::textChanged, this, [this] {
        clampText(txtReading_Time, HobSettingsForm::ReadingTimeMax);
        markModified();
    });
    connect(txtFilter_Time, &QLineEdit::textChanged, this, [this] {
        clampText(txtFilter_Time, HobSettingsForm::FilterTimeMax);
        markModified();
    });
    // The callback is copied to a local first, so that the call after close() no longer depends on
    // the window or its m_services.
    connect(cmdRequest, &QPushButton::clicked, this, [this] {
        // The window goes; the scheme-id reply brings it back.
        const auto readConfiguration = m_services.readConfiguration;
        close();
        if (readConfiguration)
            readConfiguration();
    });
    // setHobConfiguration() is given no values, so the controls have to be stored in m_hob before
    // it is called.
    connect(cmdSet, &QPushButton::clicked, this, [this] {
        takeValues();
        m_hobConfig.setHobConfiguration();
    });
    // Only Yes goes on to the reset; No, Cancel and an unset callback all end here without effect.
    connect(cmdReset, &QPushButton::clicked, this, [this] {
        if (m_services.presenter(QStringLiteral("Reset to factory settings ?"), QString(),
                                 MsgBox::YesNoCancel | MsgBox::Question | MsgBox::DefaultButton2) ==
                MsgBox::Yes &&
            m_services.resetToFactorySettings)
            m_services.resetToFactorySettings();
    });

    // Placed last, when all controls are in the layout. The window manager is optional and may be
    // null.
    if (m_services.windows)
        m_services.windows->restorePositionOrCentre(this, PlacementKey);
}

void frmHobSettings::showKonfigurationsRegister()
{
    const HobSettingsForm f = HobSettingsForm::fill(m_hob);
    // Filling runs the change handlers (clamping, the mark); the caption
    // loses the mark afterwards.
    txtReading_Time->setText(f.readingTime);
    enableFrame(fraReading_Time, f.readingTimeEnabled);
    txtFilter_Time->setText(f.filterTime);
    enableFrame(fraFilter_Time, f.filterTimeEnabled);
    enableFrame(fraActive_Readers, f.activeReadersEnabled);
    for (size_t i = 0; i < chkActiveReaders.size(); ++i)
        chkActiveReaders[i]->setChecked(f.activeReaders[i]);
    // Everything is first put back to the normal state, because the window may be open already and
    // still show an earlier notice. The notice step has to stay last: it disables SET again and
    // may close the window.
    cmdReset->setVisible(f.resetVisible);
    lblInfo->hide();
    imgInfo->hide();
    cmdSet->setEnabled(f.setEnabled);
    setWindowTitle(HobSettingsForm::caption(false));
    if (f.noticeShown)
        showNotConfigurable(f.notice);
}

// Blocks SET and then takes one of two ways. If the configuration program is available, this
// window closes and that program is started; otherwise the window stays open with the text and the
// icon.
void frmHobSettings::showNotConfigurable(const QString &notice)
{
    cmdSet->setEnabled(false);
    lblInfo->setText(notice);
    lblInfo->show();
    if (m_services.stelvaneAvailable && m_services.stelvaneAvailable()) {
        // Copied before close() for the same reason as in the GET handler.
        const auto startStelvane = m_services.startStelvane;
        close();
        if (startStelvane)
            startStelvane();
        return;
    }
    imgInfo->show();
}

void frmHobSettings::markModified()
{
    setWindowTitle(HobSettingsForm::caption(true));
}

// Writes back only a text that differs. setText() fires textChanged and so enters this method
// again; the nested call stops as soon as the clamped text equals the box.
void frmHobSettings::clampText(QLineEdit *box, int maximum)
{
    const QString clamped = HobSettingsForm::clampText(box->text(), maximum);
    if (clamped != box->text())
        box->setText(clamped);
}

// Fills only the three kinds of value the user can edit; the other members of the form keep their
// defaults when take() is called.
void frmHobSettings::takeValues()
{
    HobSettingsForm f;
    f.readingTime = txtReading_Time->text();
    f.filterTime = txtFilter_Time->text();
    for (size_t i = 0; i < chkActiveReaders.size(); ++i)
        f.activeReaders[i] = chkActiveReaders[i]->isChecked();
    f.take(m_hob);
}

void frmHobSettings::closeEvent(QCloseEvent *event)
{
    // The position is saved while the window still exists in place, and before unloading() tells
    // listeners that it is going.
    if (m_services.windows)
        m_services.windows->saveWindowPosition(this, PlacementKey);
    emit unloading();
    event->accept();
}

HobSettingsWindows::HobSettingsWindows(CHob &hob, modHob &hobConfig,
                                       frmHobSettings::Services services, QWidget *owner)
    : m_hob(hob)
    , m_hobConfig(hobConfig)
    , m_services(std::move(services))
    , m_owner(owner)
{
    // Each report from the concentrator opens the window or refreshes the one already open.
    connect(&m_hob, &CHob::configurationReceived, this, &HobSettingsWindows::showWindow);
}

HobSettingsWindows::~HobSettingsWindows()
{
    // The QPointer is null once the window has been deleted, by its own close or by its owner, and
    // deleting null does nothing. Call unload() first if the placement should be saved, since that
    // is done in closeEvent().
    delete m_window.data();
}

void HobSettingsWindows::showWindow()
{
    if (!m_window)
        m_window = new frmHobSettings(m_hob, m_hobConfig, m_services, m_owner);
    // Shown before it is filled, because filling may close it. In the opposite order, show() would
    // bring back a window that had just handed over.
    m_window->show();
    m_window->showKonfigurationsRegister();
    // The hand-over to the configuration program closes it at once.
    if (m_window && m_window->isVisible())
        Windows::bringToFront(m_window);
}

void HobSettingsWindows::unload()
{
    // Goes through close() rather than delete, so closeEvent() runs and the placement is saved.
    if (m_window)
        m_window->close();
}
