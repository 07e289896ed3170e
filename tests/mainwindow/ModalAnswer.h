#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <functional>

// Answers every modal window of type T once it shows: `step` runs on it
// (from the event loop, with the window as the context) and closes it.
template <typename T>
class ModalAnswer : public QObject
{
public:
    explicit ModalAnswer(std::function<void(T *)> step)
        : m_step(std::move(step))
    {
        qApp->installEventFilter(this);
    }
    ~ModalAnswer() override { qApp->removeEventFilter(this); }

    int shown = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (auto *w = qobject_cast<T *>(watched); w && w->isWindow()) {
                ++shown;
                QTimer::singleShot(0, w, [this, w] {
                    m_step(w);
                    w->close();
                });
            }
        return false;
    }

private:
    std::function<void(T *)> m_step;
};
