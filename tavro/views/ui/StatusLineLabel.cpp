#include "StatusLineLabel.h"

#include <QLabel>

StatusLineLabel::StatusLineLabel(QLabel *label)
    : m_label(label)
{
    // Reader texts are shown as they are, never as markup.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignCenter);
}

void StatusLineLabel::setStatusText(const QString &text)
{
    m_label->setText(text);
}

void StatusLineLabel::setStatusHighlight(bool on)
{
    QFont font = m_label->font();
    font.setBold(on);
    m_label->setFont(font);
}
