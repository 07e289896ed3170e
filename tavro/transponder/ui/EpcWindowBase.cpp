/*
 * Builds the fixed-size dialog on which the EPC windows are based and ties its pin, position and
 * settings to one placement key. The constructor fills the grid and reads the pin; the serial list
 * stays empty until refreshSerialNumbers runs, from a derived window or by a click on its frame.
 * sendThenClose ends in accept() when the pin is off, and accept and reject both pass through
 * done(), where pin and position are stored. The placement service is optional: without it
 * settings return their defaults and nothing is stored.
 */
#include "EpcWindowBase.h"

#include "PinIcon.h"
#include "TransponderUi.h"
#include "Windows.h"
#include "uc3DLinie.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

namespace {

// The fields' font.
const QString FieldFontFamily = QStringLiteral("MS Sans Serif");
constexpr int FieldFontPoints = 12;
constexpr int SerialFrame = 4;
constexpr int HeaderFrame = 6;

// The box has no parent yet; it gets one when frameWith puts it in a frame and the frame enters
// the grid.
QLineEdit *fieldBox()
{
    auto *edit = new QLineEdit;
    QFont f(FieldFontFamily);
    f.setPointSize(FieldFontPoints);
    edit->setFont(f);
    return edit;
}

} // namespace

EpcWindowBase::EpcWindowBase(const TransponderServices &services, const QString &objectName,
                             const QString &title, const QString &info, const QString &placementKey,
                             QWidget *parent)
    : QDialog(parent)
    , lblInfo(new QLabel(info))
    , txtCompanyPrefix(fieldBox())
    , txtItemReference(fieldBox())
    , txtSerialNumber(fieldBox())
    , cbSerialNumber(new QComboBox)
    , chkOnTop(new QCheckBox)
    , cmdOk(new QPushButton(QStringLiteral("Send Command")))
    , cmdCancel(new QPushButton(QStringLiteral("Cancel")))
    , m_services(services)
    , m_placementKey(placementKey)
    , m_grid(new QGridLayout(this))
{
    transponderui::setUpDialog(this, objectName, title);
    txtCompanyPrefix->setObjectName(QStringLiteral("txtCompanyPrefix"));
    txtItemReference->setObjectName(QStringLiteral("txtItemReference"));
    txtSerialNumber->setObjectName(QStringLiteral("txtSerialNumber"));
    transponderui::setUpSerialNumberBox(cbSerialNumber);
    cbSerialNumber->setMinimumContentsLength(18);
    pinicon::makePinButton(chkOnTop, QStringLiteral("keep window open"));
    cmdOk->setDefault(true);

    // The header: a borderless frame in the window colour with the blue,
    // centred info line.
    lblInfo->setAlignment(Qt::AlignCenter);
    lblInfo->setStyleSheet(QStringLiteral("color: blue"));
    m_frames[HeaderFrame] = transponderui::frameWith(QString(), lblInfo);
    m_frames[HeaderFrame]->setFlat(true);
    m_frames[HeaderFrame]->setAccessibleName(QStringLiteral("Name"));
    m_frames[HeaderFrame]->setAutoFillBackground(true);
    m_frames[HeaderFrame]->setBackgroundRole(QPalette::Base);
    m_frames[0] = transponderui::frameWith(QStringLiteral("Company Prefix"), txtCompanyPrefix);
    m_frames[1] = transponderui::frameWith(QStringLiteral("Item Reference"), txtItemReference);
    m_frames[2] = transponderui::frameWith(QStringLiteral("EPC Serial Number"), txtSerialNumber);
    m_frames[SerialFrame] =
        transponderui::frameWith(QStringLiteral("Ucode &Serial No"), cbSerialNumber);
    m_frames[SerialFrame]->setToolTip(QStringLiteral("click here to refresh list"));
    // Slots 3 and 5 of m_frames are never filled, so the loop names the used indexes instead of
    // counting from 0 to 6.
    for (int i : {0, 1, 2, SerialFrame, HeaderFrame}) {
        m_frames[i]->setObjectName(QStringLiteral("Frame1_%1").arg(i));
        m_frames[i]->installEventFilter(this);
    }

    m_grid->addWidget(m_frames[HeaderFrame], 0, 0, 1, 2);
    m_grid->addWidget(new uc3DLinie, 1, 0, 1, 2);
    m_grid->addWidget(m_frames[0], 2, 0);
    m_grid->addWidget(m_frames[1], 3, 0);
    m_grid->addWidget(m_frames[2], 4, 0);
    m_grid->addWidget(m_frames[SerialFrame], 5, 0);
    // Rows 6 and 7 stay empty for the controls a derived window adds through grid().
    m_grid->addWidget(new uc3DLinie, 8, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(chkOnTop);
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    m_grid->addLayout(buttons, 9, 0, 1, 2);
    // The window follows its size hint, so it grows by itself when a derived window adds rows.
    m_grid->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    if (m_services.placement)
        chkOnTop->setChecked(m_services.placement->pinned(m_placementKey));
}

QGroupBox *EpcWindowBase::frame(int index) const
{
    // Null for an index outside 0 to 6 and also for the unused 3 and 5, so a caller must check the
    // result.
    return (index >= 0 && index < 7) ? m_frames[index] : nullptr;
}

void EpcWindowBase::refreshSerialNumbers()
{
    transponderui::copySerialNumbers(cbSerialNumber, m_services);
}

qint32 EpcWindowBase::setting(const QString &name, qint32 defaultValue) const
{
    return m_services.placement
               ? m_services.placement->getSettingNumber(m_placementKey, name, defaultValue)
               : defaultValue;
}

void EpcWindowBase::saveSetting(const QString &name, qint32 value)
{
    if (m_services.placement)
        m_services.placement->saveSettingNumber(m_placementKey, name, value);
}

void EpcWindowBase::sendThenClose(const std::function<void()> &send)
{
    // The pin is read after the send has returned, so a change made to it during the send still
    // counts.
    send();
    if (!chkOnTop->isChecked())
        accept();
}

void EpcWindowBase::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The position is restored on the first show only; hiding and showing the same object again
    // leaves it where it is.
    if (!m_placed && m_services.placement) {
        m_placed = true;
        m_services.placement->restorePinnedPosition(this, m_placementKey);
    }
}

bool EpcWindowBase::eventFilter(QObject *watched, QEvent *event)
{
    // Only the serial-number frame acts on a click: it refreshes the list.
    if (watched == m_frames[SerialFrame] && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        refreshSerialNumbers();
    // The click is passed on rather than consumed, so the frame still handles it as usual.
    return QDialog::eventFilter(watched, event);
}

void EpcWindowBase::done(int result)
{
    // Stored before the base class hides the window, while its position is still that of a shown
    // window.
    if (m_services.placement) {
        m_services.placement->savePinned(m_placementKey, chkOnTop->isChecked());
        if (chkOnTop->isChecked())
            m_services.placement->saveWindowPosition(this, m_placementKey);
    }
    QDialog::done(result);
}
