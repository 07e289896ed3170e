#pragma once

#include <QHash>
#include <QObject>
#include <QSet>

// Which keys are held down right now, for code that asks "is the 0 key held"
// outside a key handler. An application-wide event filter records presses and
// releases; the application creates one instance, which installs itself on
// the application and removes itself when destroyed, and hands it to whoever
// asks. Keys count as released when the application loses the keyboard, as
// their releases would go elsewhere.
//
// Modifiers are asked of the window system directly.
class KeyState : public QObject
{
    Q_OBJECT

public:
    explicit KeyState(QObject *parent = nullptr);
    ~KeyState() override;

    // Whether the key (a Qt::Key) is held.
    bool isKeyDown(int key) const;
    bool anyKeyDown() const { return !m_byScanCode.isEmpty() || !m_byKey.isEmpty(); }

    static Qt::KeyboardModifiers modifiers();
    static bool isShiftDown() { return modifiers().testFlag(Qt::ShiftModifier); }
    static bool isControlDown() { return modifiers().testFlag(Qt::ControlModifier); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Presses are matched to releases by scan code where there is one, since
    // the key a release reports can differ from its press (Shift let go in
    // between); events without a scan code are matched by key.
    QHash<quint32, int> m_byScanCode;
    QSet<int> m_byKey;
};
