#include "StartupFrame.h"

#include "ScreenArea.h"
#include "WindowFrame.h"

#include <QLayout>
#include <QMargins>
#include <QWidget>

#include <optional>

namespace {

// Gives the window's inside the frame's measures once the window manager
// has framed it, during this showing.
class FitOnceFramed : public windowframe::FramedOnce
{
public:
    FitOnceFramed(QWidget *window, const QRect &frame, const std::optional<QRect> &area)
        : FramedOnce(window)
        , m_frame(frame)
        , m_area(area)
    {}

protected:
    void framed(const QMargins &m) override
    {
        // The window's real frame: an inside smaller than the window's
        // smallest grows to it, and the frame round it must stay on the
        // screen too.
        QRect frame = m_frame;
        if (m_area)
            frame = screenarea::fittedInside(frame, window()->minimumSize().grownBy(m), *m_area);
        window()->setGeometry(frame.marginsRemoved(m));
    }

private:
    QRect m_frame;
    std::optional<QRect> m_area;
};

} // namespace

void showAtStartupPlacement(QWidget *window, const startupplacement::Placement &placement)
{
    // The smallest inside the window takes, which its layout sets as it
    // shows: a smaller size handed over gives it that one.
    window->ensurePolished();
    if (QLayout *layout = window->layout())
        layout->activate();
    QRect frame = placement.geometry;
    const std::optional<QRect> area = windowframe::availableArea(window, frame.topLeft());
    if (area)
        frame = screenarea::fittedInside(frame, window->minimumSize(), *area);
    // Not shown yet, the window's position is its frame's (the window
    // manager is asked to put the frame there).
    window->resize(frame.size());
    window->move(frame.topLeft());
    if (placement.maximised()) {
        // The window manager places a maximised window; moving it would make
        // it normal.
        window->showMaximized();
        return;
    }
    new FitOnceFramed(window, frame, area);
    window->show();
}
