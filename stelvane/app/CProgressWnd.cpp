#include "CProgressWnd.h"

#include "CStatusSink.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

CProgressWnd::CProgressWnd(std::weak_ptr<CStatusSink> sink, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
    , m_sink(std::move(sink))
    , m_label(new QLabel(QStringLiteral("please wait"), this))
{
    // Not modal: the owner keeps its close (the close box, File > Exit), which
    // a modal window would swallow; the owner blocks the rest of its input
    // itself while this window shows (CMainFrame).
    m_label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_label->setAutoFillBackground(true);
    m_label->setStyleSheet(
        QStringLiteral("background: #FFFF00; color: black; font-weight: 600; padding: 8px;"));
    m_label->setMinimumSize(560, 40);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_label);
}

CProgressWnd::~CProgressWnd() = default;

void CProgressWnd::setText(const QString &text)
{
    m_label->setText(text);
}

QString CProgressWnd::text() const
{
    return m_label->text();
}

void CProgressWnd::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto sink = m_sink.lock())
            sink->PressOk();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CProgressWnd::reject()
{
    // Esc: the job decides whether to end; the window stays until it does.
    if (auto sink = m_sink.lock())
        sink->PressCancel();
}
