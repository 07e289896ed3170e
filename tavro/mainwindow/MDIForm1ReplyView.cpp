#include "MDIForm1ReplyView.h"

#include "ConnectionServices.h"
#include "WaitUntil.h"
#include "Windows.h"
#include "frmErrorMessage.h"
#include "frmInfo.h"
#include "frmMessage.h"
#include "frmTipFenster.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QWindow>

// A window shown that takes the keyboard gets it from the window system
// (the window manager as it maps the window, or the program where none
// runs) some time after it shows; until then Qt names no window active
// when none was. The window shown last is noted until Qt tells that the
// keyboard went anywhere.
class MDIForm1ReplyView::ShownWindowWatch : public QObject
{
public:
    ShownWindowWatch()
    {
        QCoreApplication::instance()->installEventFilter(this);
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] { m_shown = nullptr; });
    }

    // The window whose activation is on its way, if it still shows.
    QWidget *awaitingActivation() const
    {
        return m_shown && m_shown->isVisible() ? m_shown.data() : nullptr;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || event->spontaneous() || !watched->isWidgetType())
            return false;
        auto *window = static_cast<QWidget *>(watched);
        if (window->isWindow() && Windows::takesTheKeyboard(window))
            m_shown = window;
        return false;
    }

private:
    QPointer<QWidget> m_shown;
};

MDIForm1ReplyView::MDIForm1ReplyView(Parts parts)
    : m_parts(std::move(parts))
    , m_shown(std::make_unique<ShownWindowWatch>())
{
    m_steady.start();
}

qint64 MDIForm1ReplyView::nowMs() const
{
    return m_parts.clock ? m_parts.clock->nowMs() : m_steady.elapsed();
}

MDIForm1ReplyView::~MDIForm1ReplyView()
{
    hideVersionTip();
    hideBusyInfo();
}

bool MDIForm1ReplyView::mainWindowVisible() const
{
    return m_parts.window->isVisible();
}

void MDIForm1ReplyView::showUnexpectedData(const QString &frameHex)
{
    m_parts.presenter(frameHex, QStringLiteral("unexpected data received"), MsgBox::OkOnly);
}

QString MDIForm1ReplyView::versionLabel() const
{
    return m_parts.lblVersion->text();
}

void MDIForm1ReplyView::setVersionLabel(const QString &line)
{
    m_parts.lblVersion->setText(line);
}

void MDIForm1ReplyView::clearVersionLabel()
{
    m_parts.lblVersion->clear();
    m_parts.lblVersion->setToolTip(QString());
}

void MDIForm1ReplyView::popUpVersionTip(const QString &modelName)
{
    const qint64 now = nowMs();
    const QPoint topLeft = m_parts.lblVersion->mapToGlobal(QPoint(0, 0));
    if (m_tip && m_tip->isVisible()) {
        // The tip that shows takes the new version, not too often.
        if (now - m_tipShownMs < TipUpdateMs)
            return;
        m_tip->showModel(modelName);
        m_tip->showAt(topLeft.x(), topLeft.y());
    } else {
        hideVersionTip();
        m_tip = new frmTipFenster(modelName, m_parts.window);
        m_tip->showAt(topLeft.x(), topLeft.y());
    }
    m_tipShownMs = now;
    // The tip takes no activation; the main window gets it unless a window of
    // ours has it (the main window itself, or a window the operator opened
    // while the reply was on its way) or is about to get it (a window shown
    // whose activation the window system has still to give), or the
    // configuration program runs or its way back has still to activate the
    // main window itself.
    const bool held = m_parts.configurationProgramRunning && m_parts.configurationProgramRunning();
    if (!QApplication::activeWindow() && !m_shown->awaitingActivation() && !held)
        activateMainWindow();
}

void MDIForm1ReplyView::hideVersionTip()
{
    if (m_tip)
        delete m_tip;
}

void MDIForm1ReplyView::showBusErrorLine(const QString &line)
{
    if (!m_errors)
        m_errors = new frmErrorMessage(m_parts.windows, m_parts.window);
    m_errors->addLine(line);
    m_errors->show();
    m_errors->raise();
}

void MDIForm1ReplyView::resetCursor()
{
    m_parts.cursor->setHourglass(false);
}

void MDIForm1ReplyView::playSystemSound(const QString &)
{
    QApplication::beep();
}

void MDIForm1ReplyView::message(const QString &title, const QString &text, bool infoImage)
{
    frmMessage box(m_parts.window);
    box.chkOption()->setVisible(false);
    box.imgInfo()->setVisible(infoImage);
    box.setTitle(title);
    box.setText(text);
    box.exec();
}

void MDIForm1ReplyView::showMessage(const QString &title, const QString &text)
{
    message(title, text, true);
}

void MDIForm1ReplyView::showPlainMessage(const QString &title, const QString &text)
{
    message(title, text, false);
}

void MDIForm1ReplyView::activateMainWindow()
{
    m_parts.window->activateWindow();
}

void MDIForm1ReplyView::showBusyInfo(const QString &caption, const QString &status, Cancel cancel)
{
    if (!m_busy)
        m_busy = new frmInfo(*m_parts.cancel, m_parts.window);
    m_busy->setWindowTitle(caption);
    m_busy->LabelStatus()->setText(status);
    m_busy->cmdCancel()->setVisible(cancel == Cancel::Offered);
    m_busy->show();
}

void MDIForm1ReplyView::hideBusyInfo()
{
    if (m_busy)
        delete m_busy;
}
