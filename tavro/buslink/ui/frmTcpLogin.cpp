/*
 * Asks the operator for a remote host and port and hands the answer on through m_choice. The
 * constructor loads m_choice, builds the controls around its lists, puts the stored texts in the
 * boxes and connects the signals last. After that an edit or a pick from a list runs textsChanged,
 * which copies both texts into m_choice and lets it decide whether Connect is enabled.
 * connectClicked has m_choice write the result to the ini file, the settings and connectionType,
 * then sets bOk and closes the window.
 */
#include "frmTcpLogin.h"

#include "ModLB.h"
#include "StandardIcons.h"
#include "TextBoxFilter.h"
#include "modTcpSettings.h"
#include "uc3DLinie.h"
#include "utl.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

frmTcpLogin::frmTcpLogin(CIniFile &ini, modTcpSettings &settings, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
    , m_ini(ini)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("frmTcpLogin"));
    setWindowTitle(QStringLiteral("TCP connect"));
    // The lists and the two texts of m_choice are used further down, so they are loaded before any
    // control is built.
    m_choice.load(ini, settings);

    // Header band: an image and the blue caption.
    auto *header = new QWidget(this);
    header->setAutoFillBackground(true);
    header->setBackgroundRole(QPalette::Window);
    auto *image = new QLabel(header);
    image->setPixmap(standardicons::icon(style(), QStyle::SP_DriveNetIcon).pixmap(32, 32));
    auto *lblInfo =
        new QLabel(QStringLiteral("Connect to a Kelvo device / server on a network"), header);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setAlignment(Qt::AlignCenter);
    lblInfo->setStyleSheet(QStringLiteral("color: blue;"));
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->addWidget(image);
    headerLayout->addWidget(lblInfo, 1);

    // The protocol is shown but not offered: connections start as TCP.
    auto *protocol = new QGroupBox(QStringLiteral("protocol"), this);
    m_optTcp = new QRadioButton(QStringLiteral("TCP"), protocol);
    m_optTcp->setObjectName(QStringLiteral("optProtocol0"));
    m_optUdp = new QRadioButton(QStringLiteral("UDP"), protocol);
    m_optUdp->setObjectName(QStringLiteral("optProtocol1"));
    m_optTcp->setChecked(true);
    m_optTcp->setEnabled(false);
    m_optUdp->setEnabled(false);
    auto *protocolLayout = new QHBoxLayout(protocol);
    protocolLayout->addWidget(m_optTcp);
    protocolLayout->addWidget(m_optUdp);

    auto *hostFrame = new QGroupBox(QStringLiteral("remote host"), this);
    m_cbRemoteHost = new QComboBox(hostFrame);
    m_cbRemoteHost->setObjectName(QStringLiteral("cbRemoteHost"));
    ModLB::makeEditable(m_cbRemoteHost);
    // An editable combo box would otherwise add the typed text to its model when Return is
    // pressed. With NoInsert the list changes only through m_choice.
    m_cbRemoteHost->setInsertPolicy(QComboBox::NoInsert);
    // The box shows the list inside m_choice, not a copy, so whatever confirm changes there
    // appears in the box at once.
    m_cbRemoteHost->setModel(&m_choice.hosts);
    m_lblInfoIpAdresse = new QLabel(
        QStringLiteral("Enter the IP address of the remote device, e.g. 192.168.0.1"), hostFrame);
    m_lblInfoIpAdresse->setObjectName(QStringLiteral("lblInfoIpAdresse"));
    m_lblInfoIpAdresse->setVisible(false);
    auto *hostLayout = new QVBoxLayout(hostFrame);
    hostLayout->addWidget(m_cbRemoteHost);
    hostLayout->addWidget(m_lblInfoIpAdresse);

    auto *portFrame = new QGroupBox(QStringLiteral("remote port"), this);
    m_cbRemotePort = new QComboBox(portFrame);
    m_cbRemotePort->setObjectName(QStringLiteral("cbRemotePort"));
    ModLB::makeEditable(m_cbRemotePort);
    m_cbRemotePort->setInsertPolicy(QComboBox::NoInsert);
    m_cbRemotePort->setModel(&m_choice.ports);
    m_lblInfoPortAdresse = new QLabel(
        QStringLiteral("Enter the port number on which the remote device is listening, e.g. 2101"),
        portFrame);
    m_lblInfoPortAdresse->setObjectName(QStringLiteral("lblInfoPortAdresse"));
    m_lblInfoPortAdresse->setVisible(false);
    auto *portLayout = new QVBoxLayout(portFrame);
    portLayout->addWidget(m_cbRemotePort);
    portLayout->addWidget(m_lblInfoPortAdresse);
    // lineEdit() is null while a combo box is not editable, so makeEditable has to come before
    // this line and before the event filters below.
    m_portFilter = TextBoxFilter::install(m_cbRemotePort->lineEdit(), utl::digitKeyFilter, false);

    m_lblLocalIP = new QLabel(QStringLiteral("local IP"), this);
    m_lblLocalIP->setObjectName(QStringLiteral("lblLocalIP"));
    m_txtLocalIP = new QLineEdit(this);
    m_txtLocalIP->setObjectName(QStringLiteral("txtLocalIP"));
    m_lblLocalIP->setVisible(false);
    m_txtLocalIP->setVisible(false);

    m_cmdOK = new QPushButton(QStringLiteral("Connect"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setDefault(true);
    m_cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(m_cmdCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addWidget(new uc3DLinie(this));
    layout->addWidget(protocol);
    layout->addWidget(hostFrame);
    layout->addWidget(portFrame);
    layout->addWidget(m_lblLocalIP);
    layout->addWidget(m_txtLocalIP);
    layout->addWidget(new uc3DLinie(this));
    layout->addLayout(buttons);
    // The window keeps to its size hint: it grows and shrinks as the hint labels appear and
    // vanish, and the operator cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The first entry of each list is selected, then the current settings
    // are put in the boxes.
    if (m_choice.hosts.rowCount() > 0)
        m_cbRemoteHost->setCurrentIndex(0);
    if (m_choice.ports.rowCount() > 0)
        m_cbRemotePort->setCurrentIndex(0);
    // setCurrentIndex puts the entry's own text in the edit field, so the stored texts have to be
    // written after it or they would be lost.
    m_cbRemoteHost->setEditText(m_choice.hostText);
    m_cbRemotePort->setEditText(m_choice.portText);
    // No signal is connected yet, so both handlers are run by hand to give Connect and the local
    // address controls their first state.
    textsChanged();
    protocolChanged();

    // The focus of an editable combo box normally sits in its line edit, so both objects are
    // watched.
    m_cbRemoteHost->installEventFilter(this);
    m_cbRemoteHost->lineEdit()->installEventFilter(this);
    m_cbRemotePort->installEventFilter(this);
    m_cbRemotePort->lineEdit()->installEventFilter(this);
    // Connected only after the boxes are filled. Earlier, setting the host text would run
    // textsChanged, which would copy the first entry of the port list over m_choice.portText
    // before that text had reached its box.
    connect(m_cbRemoteHost, &QComboBox::editTextChanged, this, &frmTcpLogin::textsChanged);
    connect(m_cbRemotePort, &QComboBox::editTextChanged, this, &frmTcpLogin::textsChanged);
    connect(m_cbRemoteHost, &QComboBox::activated, this, &frmTcpLogin::textsChanged);
    connect(m_cbRemotePort, &QComboBox::activated, this, &frmTcpLogin::textsChanged);
    // The two buttons share a group box and exclude each other, so the signal of one reports a
    // change in either direction.
    connect(m_optTcp, &QRadioButton::toggled, this, &frmTcpLogin::protocolChanged);
    connect(m_cmdOK, &QPushButton::clicked, this, &frmTcpLogin::connectClicked);
    connect(m_cmdCancel, &QPushButton::clicked, this, [this] {
        bOk = false;
        reject();
    });
    bOk = false;
}

// Copies both boxes at once, whichever of them changed, so that connectEnabled judges a matching
// pair of host and port.
void frmTcpLogin::textsChanged()
{
    m_choice.hostText = m_cbRemoteHost->currentText();
    m_choice.portText = m_cbRemotePort->currentText();
    m_cmdOK->setEnabled(m_choice.connectEnabled());
}

// With TCP checked and both buttons disabled by the constructor, udp comes out false here unless
// code checks the other button.
void frmTcpLogin::protocolChanged()
{
    // The local address only matters for UDP; the boxes stay hidden.
    m_choice.udp = m_optUdp->isChecked();
    m_lblLocalIP->setEnabled(m_choice.udp);
    m_txtLocalIP->setEnabled(m_choice.udp);
}

// Shows the hint label below a box while that box has the focus and hides it when the focus
// leaves. The event is only observed: it goes on to the base class, and its answer decides whether
// the box still gets it.
bool frmTcpLogin::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        const bool in = event->type() == QEvent::FocusIn;
        if (watched == m_cbRemoteHost || watched == m_cbRemoteHost->lineEdit())
            m_lblInfoIpAdresse->setVisible(in);
        else if (watched == m_cbRemotePort || watched == m_cbRemotePort->lineEdit())
            m_lblInfoPortAdresse->setVisible(in);
    }
    return QDialog::eventFilter(watched, event);
}

void frmTcpLogin::connectClicked()
{
    textsChanged();
    // Without a usable choice the window stays open and bOk stays as it was.
    if (!m_choice.connectEnabled())
        return;
    {
        // The boxes show the lists, which change now; their own changes are
        // no operator's.
        const QSignalBlocker hostBlocker(m_cbRemoteHost);
        const QSignalBlocker portBlocker(m_cbRemotePort);
        // Were the signals not blocked, a list change that alters an edit text would run
        // textsChanged in the middle of confirm and overwrite hostText or portText. The blockers
        // end with this scope.
        m_choice.confirm(m_ini, m_settings, connectionType);
    }
    // Set before accept, because the caller reads it as soon as the modal call returns.
    bOk = true;
    accept();
}
