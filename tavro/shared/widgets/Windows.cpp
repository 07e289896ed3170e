#include "Windows.h"

#include "RegistryStore.h"
#include "utlWidgets.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace {

const QString kWindowState = QStringLiteral("windowState");
const QString kLeft = QStringLiteral("left");
const QString kTop = QStringLiteral("top");
const QString kWidth = QStringLiteral("width");
const QString kHeight = QStringLiteral("height");

// A form inside the main window is shown in an MDI subwindow; its placement is
// the subwindow's.
QWidget *placed(QWidget *window)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        return sub;
    return window;
}

double twipsPerPixelX(const QWidget *w)
{
    return 1440.0 / (w->logicalDpiX() > 0 ? w->logicalDpiX() : 96);
}

double twipsPerPixelY(const QWidget *w)
{
    return 1440.0 / (w->logicalDpiY() > 0 ? w->logicalDpiY() : 96);
}

int toTwips(int pixels, double twipsPerPixel)
{
    return static_cast<int>(std::lround(pixels * twipsPerPixel));
}

int toPixels(int twips, double twipsPerPixel)
{
    return static_cast<int>(std::lround(twips / twipsPerPixel));
}

int stateOf(const QWidget *w)
{
    if (w->isMinimized())
        return Windows::StateMinimised;
    if (w->isMaximized() || w->isFullScreen())
        return Windows::StateMaximised;
    return Windows::StateNormal;
}

// The frame round a window whose platform window exists (a shown window, or
// one created early); a subwindow's frame is part of it.
QMargins knownFrameMargins(const QWidget *w)
{
    if (!w->isWindow())
        return {};
    if (const QWindow *handle = w->windowHandle())
        return handle->frameMargins();
    return {};
}

// A restored window lies wholly inside the available area of the screen its
// top-left corner is on (or the nearest): a placement stored on a larger or
// another screen does not leave it partly outside.
void keepOnScreen(QWidget *w, const QSize &outer)
{
    const QScreen *screen = QGuiApplication::screenAt(w->pos());
    if (!screen)
        screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const int x =
        std::clamp(w->x(), area.left(), std::max(area.left(), area.right() + 1 - outer.width()));
    const int y =
        std::clamp(w->y(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height()));
    if (x != w->x() || y != w->y())
        w->move(x, y);
}

// A window being loaded has no platform window yet, so its frame is unknown:
// a stored outer size cannot be turned into an inner one, and whether the
// frame fits on the screen cannot be told. This finishes the restore once the
// frame is known during the window's first showing (a window manager frames
// a window some time after it is shown, and moves it into the frame), then
// removes itself. Without it the window would grow by its frame on every run,
// and a window restored by its position only could lie with its frame's
// bottom edge below the screen.
class FrameOnShow : public QObject
{
public:
    // `framePosition`: where the frame's top-left corner goes (a window made
    // already but not framed yet would take it for its inside's).
    FrameOnShow(QWidget *window, std::optional<int> width, std::optional<int> height, bool onScreen,
                std::optional<QPoint> framePosition = std::nullopt)
        : QObject(window)
        , m_window(window)
        , m_width(width)
        , m_height(height)
        , m_onScreen(onScreen)
        , m_framePosition(framePosition)
        // Restored from its own show event: the showing has begun.
        , m_shown(window->isVisible())
    {
        // A later restore before the show replaces an earlier one.
        const QObjectList children = window->children();
        for (QObject *child : children)
            if (child != this && child->objectName() == QLatin1String(kName))
                delete child;
        setObjectName(QLatin1String(kName));
        window->installEventFilter(this);
    }

    static constexpr char kName[] = "tavroFrameOnShow";

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        const QEvent::Type type = event->type();
        if (type == QEvent::Show) {
            m_shown = true;
            fit();
        } else if (m_shown && type == QEvent::Move) {
            // A window manager frames the window after it is shown, and
            // moves it: the frame's size is known only then.
            fit();
        } else if (type == QEvent::Hide) {
            // One showing only.
            m_window->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    // Gives the window its stored outer size with the frame it has now;
    // done once the frame is known (without a window manager there is none,
    // and the outer size is the window's own), when the framed window is
    // also kept on the screen.
    void fit()
    {
        const QMargins m = knownFrameMargins(m_window);
        if (m_width || m_height)
            m_window->resize(
                m_width ? std::max(0, *m_width - m.left() - m.right()) : m_window->width(),
                m_height ? std::max(0, *m_height - m.top() - m.bottom()) : m_window->height());
        if (m.isNull())
            return;
        if (m_framePosition && m_window->frameGeometry().topLeft() != *m_framePosition)
            m_window->move(*m_framePosition);
        if (m_onScreen)
            keepOnScreen(m_window, m_window->frameGeometry().size());
        m_window->removeEventFilter(this);
        deleteLater();
    }

    QWidget *m_window;
    std::optional<int> m_width;
    std::optional<int> m_height;
    bool m_onScreen;
    std::optional<QPoint> m_framePosition;
    bool m_shown;
};

// A window centred while it is loaded has its final size only when it
// shows (a window laid out by its layout takes it then): centred again then.
class CentreOnShow : public QObject
{
public:
    CentreOnShow(QWidget *window, std::function<void()> centre)
        : QObject(window)
        , m_window(window)
        , m_centre(std::move(centre))
    {
        const QObjectList children = window->children();
        for (QObject *child : children)
            if (child != this && child->objectName() == QLatin1String(kName))
                delete child;
        setObjectName(QLatin1String(kName));
        window->installEventFilter(this);
    }

    static constexpr char kName[] = "tavroCentreOnShow";

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Show) {
            m_window->removeEventFilter(this);
            const std::function<void()> centre = std::move(m_centre);
            deleteLater();
            centre();
        }
        return false;
    }

private:
    QWidget *m_window;
    std::function<void()> m_centre;
};

// The smallest inside the window can be laid out in.
QSize smallestInside(const QWidget *w)
{
    return w->minimumSize().expandedTo(w->minimumSizeHint());
}

} // namespace

Windows::Windows(RegistryStore *store, const QString &applicationName)
    : m_store(store)
    , m_applicationName(applicationName)
{}

QString Windows::section(const QString &key) const
{
    return m_applicationName + QLatin1Char('\\') + key;
}

void Windows::saveSettingNumber(const QString &key, const QString &valueName, qint32 value)
{
    m_store->setUserValue(section(key), valueName, QString::number(value));
}

qint32 Windows::getSettingNumber(const QString &key, const QString &valueName,
                                 qint32 defaultValue) const
{
    const std::optional<QString> text = m_store->userValue(section(key), valueName);
    if (!text)
        return defaultValue;
    bool ok = false;
    const qint32 n = text->trimmed().toInt(&ok);
    return ok ? n : defaultValue;
}

void Windows::savePlacement(const QString &key, int windowState, const Measures &twips)
{
    // One write for the whole placement: a window that closes writes the
    // store once, not once a value.
    QList<QPair<QString, QString>> values{{kWindowState, QString::number(windowState)}};
    if (windowState == StateNormal) {
        values.append({{kLeft, QString::number(twips.left)},
                       {kTop, QString::number(twips.top)},
                       {kWidth, QString::number(twips.width)},
                       {kHeight, QString::number(twips.height)}});
    }
    m_store->setUserValues(section(key), values);
}

Windows::RestorePlan Windows::planRestore(const QString &key, bool positionOnly, bool maximise,
                                          bool windowNormal) const
{
    RestorePlan plan;
    plan.normal = windowNormal;
    // A stored minimised state is never restored.
    if (maximise && getSettingNumber(key, kWindowState, StateMaximised) == StateMaximised) {
        plan.setMaximised = true;
        plan.normal = false;
    }
    if (!plan.normal)
        return plan;

    const auto measure = [&](const QString &name) -> std::optional<int> {
        const qint32 v = getSettingNumber(key, name, -1);
        return v == -1 ? std::nullopt : std::optional<int>(v);
    };
    plan.left = measure(kLeft);
    plan.nothingStored = !plan.left;
    plan.top = measure(kTop);
    if (positionOnly)
        return plan;
    plan.width = measure(kWidth);
    plan.height = measure(kHeight);
    return plan;
}

void Windows::saveWindowPosition(QWidget *window, const QString &key)
{
    QWidget *w = placed(window);
    const int state = stateOf(w);
    const QRect frame = w->frameGeometry();
    const double tx = twipsPerPixelX(w);
    const double ty = twipsPerPixelY(w);
    savePlacement(key, state,
                  {toTwips(frame.x(), tx), toTwips(frame.y(), ty), toTwips(frame.width(), tx),
                   toTwips(frame.height(), ty)});
}

bool Windows::restore(QWidget *window, const QString &key, bool positionOnly, bool maximise,
                      bool onScreen)
{
    QWidget *w = placed(window);
    const RestorePlan plan = planRestore(key, positionOnly, maximise, stateOf(w) == StateNormal);
    if (plan.setMaximised)
        w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    if (!plan.normal)
        return false;

    const double tx = twipsPerPixelX(w);
    const double ty = twipsPerPixelY(w);
    if (plan.left)
        w->move(toPixels(*plan.left, tx), w->y());
    if (plan.top)
        w->move(w->x(), toPixels(*plan.top, ty));
    // Stored sizes are outer sizes, so the frame is taken off: now where the
    // platform window knows it, else on the first show.
    std::optional<int> outerW, outerH;
    if (plan.width)
        outerW = toPixels(*plan.width, tx);
    if (plan.height)
        outerH = toPixels(*plan.height, ty);
    const QMargins margins = knownFrameMargins(w);
    // A stored size the window cannot be laid out in (written by a window
    // that never showed) is not taken: the window keeps its own.
    if (w->isWindow() && (outerW || outerH)) {
        const QSize smallest = smallestInside(w);
        if ((outerW && *outerW - margins.left() - margins.right() < smallest.width()) ||
            (outerH && *outerH - margins.top() - margins.bottom() < smallest.height())) {
            outerW.reset();
            outerH.reset();
        }
    }
    if (outerW || outerH)
        w->resize(outerW ? std::max(0, *outerW - margins.left() - margins.right()) : w->width(),
                  outerH ? std::max(0, *outerH - margins.top() - margins.bottom()) : w->height());
    const bool keepPlaceOnScreen = onScreen && w->isWindow() && (plan.left || plan.top);
    if (keepPlaceOnScreen)
        keepOnScreen(w, QSize(outerW.value_or(w->width() + margins.left() + margins.right()),
                              outerH.value_or(w->height() + margins.top() + margins.bottom())));
    // Until a window is framed its frame is not known: a window made already
    // would take the stored frame position for its inside's and sit a title
    // bar higher on every run. The frame goes to the stored place once known.
    const bool framed = !margins.isNull();
    std::optional<QPoint> framePosition;
    if (w->isWindow() && !framed && w->windowHandle() && (plan.left || plan.top))
        framePosition = w->pos();
    if (w->isWindow() && !framed && (outerW || outerH || keepPlaceOnScreen || framePosition))
        new FrameOnShow(w, outerW, outerH, keepPlaceOnScreen, framePosition);
    return plan.nothingStored;
}

bool Windows::restoreWindowPosition(QWidget *window, const QString &key, bool positionOnly,
                                    bool maximise)
{
    return restore(window, key, positionOnly, maximise);
}

void Windows::restorePositionOrCentre(QWidget *window, const QString &key)
{
    if (restore(window, key, true, false))
        centre(window);
}

void Windows::restoreWindowOrCentre(QWidget *window, const QString &key)
{
    if (restore(window, key, false, false))
        centre(window);
}

bool Windows::restorePinnedPosition(QWidget *window, const QString &key)
{
    QWidget *w = placed(window);
    const double ty = twipsPerPixelY(w);
    w->move(w->x(), toPixels(PinnedOpeningTopTwips, ty));
    // The opening top tells whether a top was stored: kept on screen after.
    restore(window, key, true, false, false);
    if (!centreAfterPinnedRestore(toTwips(w->y(), ty))) {
        if (w->isWindow()) {
            keepOnScreen(w, w->frameGeometry().size());
            if (knownFrameMargins(w).isNull())
                new FrameOnShow(w, std::nullopt, std::nullopt, true,
                                w->windowHandle() ? std::optional<QPoint>(w->pos()) : std::nullopt);
        }
        return false;
    }
    centre(window);
    return true;
}

void Windows::centre(QWidget *window) const
{
    QWidget *w = placed(window);
    if (w->isWindow() && !w->isVisible())
        new CentreOnShow(w, [this, window] { centreNow(window); });
    centreNow(window);
}

void Windows::centreNow(QWidget *window) const
{
    QWidget *w = placed(window);
    centreUnframed(window);
    // The frame goes there once the window manager has framed the window.
    if (w->isWindow() && w->windowHandle() && knownFrameMargins(w).isNull())
        new FrameOnShow(w, std::nullopt, std::nullopt, true, w->pos());
}

void Windows::centreUnframed(QWidget *window) const
{
    QWidget *w = placed(window);
    if (m_mainWindow && m_mainWindow != window) {
        utlWidgets::centreForm(w, m_mainWindow);
        return;
    }
    // No main window to centre over (yet): the screen stands in for it.
    const QScreen *screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen || !w->isWindow())
        return;
    const QRect reference = screen->availableGeometry();
    const QRect frame = w->frameGeometry();
    w->move(reference.left() + (reference.width() - frame.width()) / 2,
            reference.top() + (reference.height() - frame.height()) / 2);
}
