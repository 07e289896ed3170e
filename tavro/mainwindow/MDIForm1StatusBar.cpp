/*
 * Writes reply times to one label and acknowledgements, errors and successes to another. While
 * m_line is set, those three go to it with their sound number; otherwise showStatus formats the
 * text itself and the sound is dropped. Text shown that way is cleared by a single-shot timer.
 */
#include "MDIForm1StatusBar.h"

#include "StatusLine.h"

#include <QLabel>
#include <QTimer>

MDIForm1StatusBar::MDIForm1StatusBar(QLabel *uhr, QLabel *status)
    : m_uhr(uhr)
    , m_status(status)
    , m_clear(new QTimer(status))
{
    m_clear->setSingleShot(true);
    m_clear->setInterval(StatusShowMs);
    QObject::connect(m_clear, &QTimer::timeout, m_status, &QLabel::clear);
}

void MDIForm1StatusBar::setReplyTimeText(const QString &text)
{
    m_uhr->setText(text);
}

// Sounds come with the sound subsystem; the text shows now.
void MDIForm1StatusBar::showAck(const QString &text, int sound)
{
    if (m_line) {
        m_line->showAck(text, sound);
        return;
    }
    showStatus(text, QString());
}

void MDIForm1StatusBar::showError(const QString &text, int sound)
{
    if (m_line) {
        m_line->showError(text, sound);
        return;
    }
    showStatus(text, QStringLiteral("#c00000"));
}

void MDIForm1StatusBar::showSuccess(const QString &text, int sound)
{
    if (m_line) {
        m_line->showSuccess(text, sound);
        return;
    }
    showStatus(text, QStringLiteral("#008000"));
}

void MDIForm1StatusBar::showStatus(const QString &text, const QString &color)
{
    // Needed for the empty text, which returns without restarting the timer.
    m_clear->stop();
    if (text.isEmpty()) {
        m_status->clear();
        return;
    }
    // Bold, as plain text inside the markup: reader texts are not markup.
    const QString style = color.isEmpty() ? QStringLiteral("font-weight:bold")
                                          : QStringLiteral("font-weight:bold;color:") + color;
    // Both arguments are replaced in one pass, so a "%1" inside the text stays literal; "a<b" goes
    // in as "a&lt;b".
    m_status->setText(
        QStringLiteral("<span style=\"%1\">%2</span>").arg(style, text.toHtmlEscaped()));
    m_clear->start();
}
