#include "StartupFrame.h"

#include "ScreenArea.h"
#include "WindowFrame.h"

#include <QMargins>
#include <QWidget>

#include <optional>

namespace {

// Gives the window's inside the frame's measures once the window manager
// has framed it, during this showing.
class FitOnceFramed : public windowframe::FramedOnce
{
public:
    FitOnceFramed(QWidget *window, const QRect &frame)
        : FramedOnce(window)
        , m_frame(frame)
    {}

protected:
    void framed(const QMargins &m) override { window()->setGeometry(m_frame.marginsRemoved(m)); }

private:
    QRect m_frame;
};

} // namespace

void showAtStartupPlacement(QWidget *window, const startupplacement::Placement &placement)
{
    QRect frame = placement.geometry;
    if (const std::optional<QRect> area = windowframe::availableArea(window, frame.topLeft()))
        frame.moveTopLeft(screenarea::keptInside(frame, *area));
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
    new FitOnceFramed(window, frame);
    window->show();
}
