#include "BusyDialogView.h"

#include "frmInfo.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QWidget>

BusyDialogView::BusyDialogView(CancelState &cancel, QWidget *mainWindow)
    : m_cancel(cancel)
    , m_mainWindow(mainWindow)
{}

BusyDialogView::~BusyDialogView()
{
    closeBusy();
}

void BusyDialogView::setOwner(QWidget *owner)
{
    m_owner = owner;
    if (!m_dialog)
        return;
    watchLine();
    follow();
}

QWidget *BusyDialogView::shownOwner() const
{
    return m_dialog && m_dialog->isVisible() ? m_dialog->parentWidget() : nullptr;
}

QList<QWidget *> BusyDialogView::ownerLine() const
{
    QList<QWidget *> line;
    for (QWidget *w = m_owner ? m_owner->window() : nullptr; w;
         w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        line << w;
    if (m_mainWindow && !line.contains(m_mainWindow->window()))
        line << m_mainWindow->window();
    return line;
}

QWidget *BusyDialogView::nearestShown(const QWidget *hiding) const
{
    const QList<QWidget *> line = ownerLine();
    for (QWidget *w : line)
        if (w != hiding && w->isVisible())
            return w;
    return line.isEmpty() ? nullptr : line.last();
}

void BusyDialogView::watchLine()
{
    for (const QPointer<QWidget> &w : std::as_const(m_watched))
        if (w)
            w->removeEventFilter(this);
    m_watched.clear();
    for (QWidget *w : ownerLine()) {
        w->installEventFilter(this);
        m_watched << w;
    }
}

bool BusyDialogView::eventFilter(QObject *watched, QEvent *event)
{
    // A window minimised or brought back by the window manager (a
    // spontaneous hide or show) keeps the dialog, which goes and comes with
    // it.
    if (!m_dialog || event->spontaneous())
        return false;
    if (event->type() == QEvent::Hide) {
        // Also sent as the window is destroyed, before its own windows go
        // with it: the dialog moves on and lives.
        follow(static_cast<QWidget *>(watched));
    } else if (event->type() == QEvent::Show) {
        // Sent before the window maps: the dialog comes back to it once the
        // window system has it.
        QTimer::singleShot(0, this, [this] { follow(); });
    }
    return false;
}

void BusyDialogView::follow(const QWidget *hiding)
{
    if (!m_dialog || !m_dialog->isVisible())
        return;
    QWidget *owner = nearestShown(hiding);
    if (owner == m_dialog->parentWidget())
        return;
    const bool active = m_dialog->isActiveWindow();
    // Hides the dialog: shown again, it maps with the new owner (centred
    // over it, as at every showing).
    m_dialog->setParent(owner, m_dialog->windowFlags());
    m_dialog->show();
    if (active)
        m_dialog->activateWindow();
}

void BusyDialogView::showBusy(const QString &caption)
{
    closeBusy();
    watchLine();
    m_dialog = new frmInfo(m_cancel, nearestShown());
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog->setWindowTitle(caption);
    m_dialog->setModal(false);
    m_dialog->show();
}

void BusyDialogView::setBusyStatus(const QString &text)
{
    if (m_dialog)
        m_dialog->LabelStatus()->setText(text);
}

void BusyDialogView::closeBusy()
{
    if (m_dialog)
        m_dialog->close();
    m_dialog.clear();
}
