#include "TextBoxFilter.h"

#include "AnsiCodec.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

TextBoxFilter::TextBoxFilter(QLineEdit *edit, KeyRule rule, bool selectAllOnFocus)
    : QObject(edit)
    , m_edit(edit)
    , m_rule(std::move(rule))
    , m_selectAllOnFocus(selectAllOnFocus)
    , m_beep(&QApplication::beep)
{
    edit->installEventFilter(this);
}

TextBoxFilter *TextBoxFilter::install(QLineEdit *edit, KeyRule rule, bool selectAllOnFocus)
{
    return new TextBoxFilter(edit, std::move(rule), selectAllOnFocus);
}

bool TextBoxFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_edit)
        return false;
    if (event->type() == QEvent::FocusIn && m_selectAllOnFocus) {
        // After the focus event a mouse press still places the caret; select
        // once that has happened, so a click into the box selects too.
        QPointer<QLineEdit> edit = m_edit;
        QTimer::singleShot(0, m_edit, [edit] {
            if (edit && edit->hasFocus())
                edit->selectAll();
        });
        return false;
    }
    if (!m_rule || m_replacing)
        return false;
    if (event->type() == QEvent::KeyPress)
        return filterKey(static_cast<QKeyEvent *>(event));
    if (event->type() == QEvent::InputMethod)
        return filterCommit(static_cast<QInputMethodEvent *>(event));
    return false;
}

void TextBoxFilter::dropped()
{
    if (m_beep)
        m_beep();
    emit keyDropped();
}

bool TextBoxFilter::filterCommit(QInputMethodEvent *input)
{
    // An input method or compose sequence delivers its characters here rather
    // than as key presses; each goes through the rule as if typed.
    const QString committed = input->commitString();
    if (committed.isEmpty())
        return false;
    QString kept;
    bool anyDropped = false;
    for (const QChar ch : committed) {
        const ushort u = ch.unicode();
        if (u < 32 || u == 127) {
            kept += ch;
            continue;
        }
        qint16 code = ansi::toByte(ch);
        m_rule(code);
        if (code == 0)
            anyDropped = true;
        else
            kept += ansi::toChar(static_cast<unsigned char>(code));
    }
    if (anyDropped)
        dropped();
    if (kept == committed)
        return false;
    QInputMethodEvent replaced(input->preeditString(), input->attributes());
    replaced.setCommitString(kept, input->replacementStart(), input->replacementLength());
    m_replacing = true;
    QCoreApplication::sendEvent(m_edit, &replaced);
    m_replacing = false;
    return true;
}

bool TextBoxFilter::filterKey(QKeyEvent *key)
{
    const QString text = key->text();
    if (text.size() != 1)
        return false;
    if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return false;
    const QChar ch = text.at(0);
    const ushort u = ch.unicode();
    const bool passControl = u == 8 || u == 13 || u == 27;
    if (!passControl && (u < 32 || u == 127))
        return false;

    const qint16 typed = passControl ? static_cast<qint16>(u) : ansi::toByte(ch);
    qint16 code = typed;
    m_rule(code);
    if (code == 0) {
        dropped();
        return true;
    }
    if (code == typed)
        return false;
    // Another character replaces the typed one: the box receives it as if it
    // had been typed, so length limits and selection work as usual.
    QKeyEvent replaced(QEvent::KeyPress, key->key(), key->modifiers(),
                       QString(ansi::toChar(static_cast<unsigned char>(code))), key->isAutoRepeat(),
                       key->count());
    m_replacing = true;
    QCoreApplication::sendEvent(m_edit, &replaced);
    m_replacing = false;
    return true;
}
