#include "TextBoxFilter.h"

#include "AnsiCodec.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

TextBoxFilter::TextBoxFilter(QLineEdit *edit, KeyRule rule, bool selectAllOnFocus)
    : QObject(edit)
    , m_edit(edit)
    , m_rule(std::move(rule))
    , m_selectAllOnFocus(selectAllOnFocus)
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
    if (event->type() != QEvent::KeyPress || !m_rule || m_replacing)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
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
        QApplication::beep();
        emit keyDropped();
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
