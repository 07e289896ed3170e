/*
 * Watches line edits through an event filter, which selects, checks and replaces keys before the
 * box sees them and moves the focus on after a key release.
 */
#include "BoxChain.h"

#include "ProgDataModel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>

BoxChain::BoxChain(Keys keys, QObject *parent)
    : QObject(parent)
    , m_keys(keys)
{}

void BoxChain::add(QLineEdit *box)
{
    m_chain.push_back(box);
    box->installEventFilter(this);
}

void BoxChain::addSingle(QLineEdit *box)
{
    // Left out of m_chain, so the key release branch does not find it and the focus stays.
    box->installEventFilter(this);
}

bool BoxChain::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (!edit)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn:
        // Deferred to the next event loop pass, since the mouse press that gave the focus would
        // otherwise set the caret and drop the selection.
        QTimer::singleShot(0, edit, &QLineEdit::selectAll);
        break;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // Arrows, Backspace and other keys without one printable character go through unfiltered.
        if (text.size() != 1 || !text.at(0).isPrint())
            break;
        const QChar c = text.at(0);
        QChar passed;
        if (m_keys == Keys::Hex)
            passed = ProgDataModel::filterHexKey(c);
        else if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            passed = c;
        if (passed.isNull()) {
            QApplication::beep();
            return true;
        }
        // For a typed "a" the original event is swallowed and a new one carrying "A" is sent to
        // the box, passing through this filter again.
        if (passed != c) {
            QKeyEvent upper(QEvent::KeyPress, key->key(), key->modifiers(), QString(passed));
            QApplication::sendEvent(watched, &upper);
            return true;
        }
        break;
    }
    case QEvent::KeyRelease: {
        const auto at = std::find(m_chain.begin(), m_chain.end(), edit);
        if (at == m_chain.end() || edit->cursorPosition() < 2)
            break;
        const auto next = at + 1;
        // A disabled next box is not skipped: the focus simply stays.
        if (next != m_chain.end() && (*next)->isEnabled())
            (*next)->setFocus();
        break;
    }
    default:
        break;
    }
    return false;
}
