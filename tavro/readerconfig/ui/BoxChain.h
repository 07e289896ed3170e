#pragma once

#include <QObject>

#include <vector>

class QLineEdit;

// The entry aids of the option dialogs' boxes: a box selects its whole text
// when it gets the focus, takes only hexadecimal digits (letters upper-cased)
// or only decimal digits, and a key released with the caret at position 2 or
// beyond moves the focus to the next box of its chain when that box is
// enabled. The last box of a chain keeps the focus.
class BoxChain : public QObject
{
    Q_OBJECT
public:
    enum class Keys { Hex, Digits };

    explicit BoxChain(Keys keys, QObject *parent = nullptr);
    // Adds a box (also alone, as a chain of one).
    void add(QLineEdit *box);
    // Adds a box that only filters and selects, never moves on.
    void addSingle(QLineEdit *box);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Keys m_keys;
    std::vector<QLineEdit *> m_chain;
};
