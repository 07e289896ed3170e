/*
 * Watches key presses for the whole application and passes them to the shared shortcut handlers.
 * eventFilter picks the one widget that counts as the receiver, takesKeys decides from its parents
 * whether the key belongs to the program, and handleKey then tries the key-down handler before the
 * typed-character handler. The filter installs itself on construction and removes itself on
 * destruction.
 */
#include "MainKeyFilter.h"

#include "KeyForwarding.h"
#include "ShortcutKeys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace {

constexpr const char *kForwardProperty = keyforwarding::Property;

// Typing into an entry field is text, not a command.
bool isTextEntry(const QWidget *w)
{
    if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w))
        return true;
    if (auto *edit = qobject_cast<const QTextEdit *>(w))
        return !edit->isReadOnly();
    if (auto *edit = qobject_cast<const QPlainTextEdit *>(w))
        return !edit->isReadOnly();
    if (auto *combo = qobject_cast<const QComboBox *>(w))
        return combo->isEditable();
    return false;
}

} // namespace

MainKeyFilter::MainKeyFilter(QWidget &mainWindow, ShortcutKeys &keys, QObject *parent)
    : QObject(parent)
    , m_mainWindow(&mainWindow)
    , m_keys(keys)
{
    qApp->installEventFilter(this);
}

MainKeyFilter::~MainKeyFilter()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void MainKeyFilter::forwardKeys(QWidget *window, bool commandKeys)
{
    if (window)
        window->setProperty(kForwardProperty,
                            commandKeys ? keyforwarding::All : keyforwarding::KeyDown);
}

// Letters and digits have the same value in Qt as their ASCII code, so Key_A gives 65 unchanged.
// Function keys are counted from F1: F3 gives KeyF1 + 2. A result of 0 means that the key never
// reaches the key-down handler.
qint16 MainKeyFilter::keyCode(int qtKey)
{
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qint16(qtKey);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return qint16(ShortcutKeys::KeyF1 + (qtKey - Qt::Key_F1));
    switch (qtKey) {
    case Qt::Key_Escape:
        return ShortcutKeys::KeyEscape;
    case Qt::Key_Menu:
        return ShortcutKeys::KeyApps;
    case Qt::Key_Space:
        return 32;
    default:
        return 0;
    }
}

qint16 MainKeyFilter::shiftState(Qt::KeyboardModifiers modifiers)
{
    qint16 s = 0;
    if (modifiers & Qt::ShiftModifier)
        s |= ShortcutKeys::ShiftMask;
    if (modifiers & Qt::ControlModifier)
        s |= ShortcutKeys::CtrlMask;
    if (modifiers & Qt::AltModifier)
        s |= ShortcutKeys::AltMask;
    return s;
}

// The nearest marked widget on the way up decides, so a child's mark overrides that of its window,
// and Own refuses the key even inside the main window. A text entry still takes shortcuts; only
// its single-key commands are turned off.
bool MainKeyFilter::takesKeys(const QWidget *target, bool *commandKeys) const
{
    *commandKeys = false;
    // Keys that navigate the menu bar are the menu bar's.
    if (!target || qobject_cast<const QMenuBar *>(target))
        return false;
    for (const QWidget *w = target; w; w = w->parentWidget()) {
        const int mode = w->property(kForwardProperty).toInt();
        if (mode == keyforwarding::Own)
            return false;
        if (mode) {
            *commandKeys = mode == keyforwarding::All && !isTextEntry(target);
            return true;
        }
    }
    if (target->window() == m_mainWindow) {
        *commandKeys = !isTextEntry(target);
        return true;
    }
    return false;
}

bool MainKeyFilter::handleKey(QWidget *target, QKeyEvent *event)
{
    bool commandKeys = false;
    if (!takesKeys(target, &commandKeys))
        return false;
    // A key consumed as a shortcut must not run a second time as a typed command.
    if (shortcutKey(event))
        return true;
    return commandKeys && commandKey(event);
}

bool MainKeyFilter::shortcutKey(QKeyEvent *event)
{
    qint16 code = keyCode(event->key());
    if (code == 0)
        return false;
    m_keys.handleShortcutKey(code, shiftState(event->modifiers()));
    // The handler reports a consumed key by setting the code to 0. That is why codes that are
    // already 0 are turned away above.
    return code == 0;
}

bool MainKeyFilter::commandKey(QKeyEvent *event)
{
    const QString text = event->text();
    // Only plain characters (Ctrl and Alt combinations are not typed).
    if (text.size() != 1 || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    const char16_t c = text.at(0).unicode();
    if (c > 0x7F)
        return false;
    // Shift is allowed, so "r" arrives as 114 and "R" as 82. The handler consumes the character by
    // setting it to 0.
    qint16 ch = qint16(c);
    m_keys.handleCommandKey(ch);
    return ch == 0;
}

bool MainKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return false;
    // A key travels from the focus widget up its parents when ignored;
    // handle it once, at its first receiver (a parent of the focus widget
    // only sees it passing by).
    const QWidget *focus = QApplication::focusWidget();
    if (focus && widget != focus && widget->isAncestorOf(focus))
        return false;
    return handleKey(widget, static_cast<QKeyEvent *>(event));
}
