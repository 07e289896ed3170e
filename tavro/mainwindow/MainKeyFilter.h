#pragma once

#include <QObject>
#include <QPointer>

class QKeyEvent;
class QWidget;
class ShortcutKeys;

// The program-wide keys as one application event filter: key presses in the
// main window (its strips and MDI children) and in windows registered with
// forwardKeys go to the shared key-down handler, and, where the window
// takes single-key commands and the focus is not a text entry, to the
// key-press handler. A key a handler consumed goes no further.
class MainKeyFilter : public QObject
{
    Q_OBJECT

public:
    MainKeyFilter(QWidget &mainWindow, ShortcutKeys &keys, QObject *parent = nullptr);
    ~MainKeyFilter() override;

    // A window outside the main window that forwards its keys (read and
    // write windows, capture windows, …); `commandKeys` also forwards typed
    // characters.
    static void forwardKeys(QWidget *window, bool commandKeys);

    // The classic key code of a Qt key (0 when it has none) and the shift
    // state bits (1 Shift, 2 Ctrl, 4 Alt).
    static qint16 keyCode(int qtKey);
    static qint16 shiftState(Qt::KeyboardModifiers modifiers);

    // Runs both handlers on one key event as the filter does; true when it
    // was consumed.
    bool handleKey(QWidget *target, QKeyEvent *event);
    // The two handlers apart, for windows that hand over their own keys:
    // the key-down handler, and the typed-character handler.
    bool shortcutKey(QKeyEvent *event);
    bool commandKey(QKeyEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool takesKeys(const QWidget *target, bool *commandKeys) const;

    QPointer<QWidget> m_mainWindow;
    ShortcutKeys &m_keys;
};
