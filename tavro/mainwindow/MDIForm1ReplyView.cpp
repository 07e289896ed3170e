#include "MDIForm1ReplyView.h"

#include "frmErrorMessage.h"
#include "frmInfo.h"
#include "frmMessage.h"
#include "frmTipFenster.h"

#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>

MDIForm1ReplyView::MDIForm1ReplyView(QMainWindow *window, QLabel *lblVersion, Windows *windows,
                                     CancelState &cancel)
    : m_window(window)
    , m_lblVersion(lblVersion)
    , m_windows(windows)
    , m_cancel(cancel)
{}

MDIForm1ReplyView::~MDIForm1ReplyView()
{
    hideVersionTip();
    hideBusyInfo();
}

bool MDIForm1ReplyView::windowVisible() const
{
    return m_window->isVisible();
}

QString MDIForm1ReplyView::versionLabel() const
{
    return m_lblVersion->text();
}

void MDIForm1ReplyView::setVersionLabel(const QString &line)
{
    m_lblVersion->setText(line);
}

void MDIForm1ReplyView::popUpVersionTip(const QString &modelName)
{
    hideVersionTip();
    m_tip = new frmTipFenster(modelName, m_window);
    const QPoint topLeft = m_lblVersion->mapToGlobal(QPoint(0, 0));
    m_tip->showAt(topLeft.x(), topLeft.y());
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
        m_errors = new frmErrorMessage(m_windows, m_window);
    m_errors->addLine(line);
    m_errors->show();
    m_errors->raise();
}

void MDIForm1ReplyView::showMessage(const QString &title, const QString &text, bool infoImage)
{
    frmMessage box(m_window);
    box.chkOption()->setVisible(false);
    box.imgInfo()->setVisible(infoImage);
    box.setTitle(title);
    box.setText(text);
    box.exec();
}

void MDIForm1ReplyView::activateMainWindow()
{
    m_window->activateWindow();
}

void MDIForm1ReplyView::showBusyInfo(const QString &caption, const QString &status)
{
    if (!m_busy)
        m_busy = new frmInfo(m_cancel, m_window);
    m_busy->setWindowTitle(caption);
    m_busy->LabelStatus()->setText(status);
    m_busy->show();
}

void MDIForm1ReplyView::hideBusyInfo()
{
    if (m_busy)
        delete m_busy;
}
