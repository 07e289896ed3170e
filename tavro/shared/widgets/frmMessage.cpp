#include "frmMessage.h"

#include "KeyState.h"
#include "ProgramTitle.h"
#include "StandardIcons.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {
const QString kCrLf = QStringLiteral("\r\n");
}

frmMessage::frmMessage(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(programTitle() + QStringLiteral(" : start configuration program"));

    m_lblMessage = new QLabel(this);
    m_lblMessage->setObjectName(QStringLiteral("lblMessage"));
    m_lblMessage->setAlignment(Qt::AlignCenter);
    m_lblMessage->setWordWrap(true);
    m_lblMessage->setFrameShape(QFrame::Box);
    m_lblMessage->setAutoFillBackground(true);
    QPalette pal = m_lblMessage->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::ToolTipText));
    m_lblMessage->setPalette(pal);
    m_lblMessage->setMinimumSize(360, 120);

    m_imgInfo = new QLabel(this);
    m_imgInfo->setObjectName(QStringLiteral("imgInfo"));
    m_imgInfo->setPixmap(
        standardicons::icon(style(), QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    m_imgInfo->setAlignment(Qt::AlignTop);
    m_imgInfo->hide();

    m_chkOption = new QCheckBox(QStringLiteral("Don't show me this message again"), this);
    m_chkOption->setObjectName(QStringLiteral("chkOption"));

    m_okButton = new QPushButton(QStringLiteral("Ok"), this);
    m_okButton->setObjectName(QStringLiteral("OKButton"));
    m_okButton->setDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, &frmMessage::okClicked);

    m_timerDelay.setSingleShot(false);
    connect(&m_timerDelay, &QTimer::timeout, this, &frmMessage::delayElapsed);

    auto *top = new QHBoxLayout;
    top->addWidget(m_imgInfo);
    top->addWidget(m_lblMessage, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_chkOption);
    bottom->addStretch();
    bottom->addWidget(m_okButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);
}

void frmMessage::setTitle(const QString &title)
{
    setWindowTitle(title);
}

void frmMessage::setText(const QString &text)
{
    m_message = kCrLf + text;
    showMessage();
}

void frmMessage::moreText(const QString &text)
{
    m_message += text;
    showMessage();
}

void frmMessage::moreTextCrLF(const QString &text)
{
    m_message += text + kCrLf;
    showMessage();
}

void frmMessage::disableOkButton(qint16 disableTimeInMilliseconds)
{
    m_okButton->setEnabled(false);
    // A time of 0 or less ends the delay at the next turn of the event loop
    // rather than never, so the window can always be closed.
    m_timerDelay.setInterval(qMax<int>(0, disableTimeInMilliseconds));
    m_timerDelay.start();
}

void frmMessage::showMessage()
{
    QString shown = m_message;
    shown.replace(kCrLf, QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_lblMessage->setText(shown);
}

void frmMessage::keyPressEvent(QKeyEvent *event)
{
    // Esc closes the window only while OK may be pressed, and reports nothing.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        if (m_okButton->isEnabled())
            reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmMessage::closeEvent(QCloseEvent *event)
{
    // The caller holds OK to keep the operator waiting (the USB reset waits
    // for the radio this way); the window manager's close button must not cut
    // that short.
    if (!m_okButton->isEnabled()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void frmMessage::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (QScreen *screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        const QRect frame = frameGeometry();
        move(area.left() + (area.width() - frame.width()) / 2,
             area.top() + (area.height() - frame.height()) / 2);
    }
}

void frmMessage::okClicked()
{
    // Asked twice on purpose: the first answer can be stale right after a
    // key change, the second one is current.
    KeyState::isShiftDown();
    m_shiftPressed = KeyState::isShiftDown();
    m_optionChecked = m_chkOption->isChecked();
    accept();
}

void frmMessage::delayElapsed()
{
    m_timerDelay.stop();
    m_okButton->setText(QStringLiteral("close this window"));
    m_okButton->setEnabled(true);
    if (!m_chkOption->isHidden() && m_chkOption->isChecked())
        okClicked();
}
