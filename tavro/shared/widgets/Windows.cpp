#include "Windows.h"

#include "RegistryStore.h"
#include "ScreenArea.h"
#include "WindowFrame.h"
#include "X11Properties.h"
#include "utlWidgets.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QMdiSubWindow>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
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

using windowframe::availableArea;
using windowframe::exposedFrame;
using windowframe::frameMargins;

// The margins known now: none while the window is not framed.
QMargins knownFrameMargins(const QWidget *w)
{
    return frameMargins(w).value_or(QMargins());
}

// The outer rectangle moved wholly into the available area of its screen;
// one larger than the area keeps its top-left corner (and so its title bar)
// in it (the rule Stelvane's first window keeps too).
QPoint keptOnScreen(const QWidget *w, const QRect &outer)
{
    const std::optional<QRect> area = availableArea(w, outer.topLeft());
    if (!area)
        return outer.topLeft();
    return screenarea::keptInside(outer, *area);
}

// The smallest inside the window can be laid out in.
QSize smallestInside(const QWidget *w)
{
    return w->minimumSize().expandedTo(w->minimumSizeHint());
}

// Where a window's frame goes and how large it is, in pixels; what is not
// given stays as it is.
struct FramePlacement
{
    std::optional<QPoint> position;
    std::optional<int> width, height;
    bool onScreen = false;
    // Centred in this rectangle instead, by the frame it turns out to have
    // (`position` is where it is expected until then) round the inside it
    // had when it was centred: a busy window system can report the size the
    // window had before its layout (Qt's 100x30) after the placement, and
    // centred by that the window would end up far off its place.
    std::optional<QRect> centreIn;
    std::optional<QSize> centredInside;
};

// Places a top-level window framed with `m`: its inside goes where the frame
// leaves it, so the frame ends where it was asked to. Only what is asked for
// changes: a window not resized keeps taking its size from its layout when
// it shows.
void placeFramed(QWidget *w, const FramePlacement &p, const QMargins &m)
{
    const QSize inside(p.width ? std::max(0, *p.width - m.left() - m.right()) : w->width(),
                       p.height ? std::max(0, *p.height - m.top() - m.bottom()) : w->height());
    if ((p.width || p.height) && inside != w->size())
        w->resize(inside);
    const QPoint corner(m.left(), m.top());
    QRect outer(p.position.value_or(w->geometry().topLeft() - corner), inside.grownBy(m));
    if (p.centreIn) {
        const QSize centred = p.centredInside ? p.centredInside->grownBy(m) : outer.size();
        outer.moveTopLeft(
            QPoint(p.centreIn->left() + (p.centreIn->width() - centred.width()) / 2,
                   p.centreIn->top() + (p.centreIn->height() - centred.height()) / 2));
    }
    if (p.onScreen)
        outer.moveTopLeft(keptOnScreen(w, outer));
    if (!w->testAttribute(Qt::WA_WState_Created)) {
        // Not made yet: the position a window is moved to now is its frame's
        // (Qt asks the window manager to put the frame there).
        if (outer.topLeft() != w->pos())
            w->move(outer.topLeft());
        return;
    }
    const QPoint client = outer.topLeft() + corner;
    // move() takes the frame's corner as the widget reckons it, from margins
    // it may have taken before the frame was complete; the difference to the
    // inside's corner is the one it adds back.
    if (client != w->geometry().topLeft())
        w->move(client - (w->geometry().topLeft() - w->pos()));
}

// Makes `watcher` the one watcher named `name` of `window`'s events: an
// earlier one of that name goes.
void replaceWatcher(QWidget *window, QObject *watcher, const char *name)
{
    const QObjectList children = window->children();
    for (QObject *child : children)
        if (child != watcher && child->objectName() == QLatin1String(name))
            delete child;
    watcher->setObjectName(QLatin1String(name));
    window->installEventFilter(watcher);
}

// A window that is not framed yet, because it is being loaded or has just
// been shown, is placed as well as can be told before (placeFrame), and its
// frame is put in place once the window manager has framed it, during this
// showing: only then are the frame's measures known. Without a window
// manager there is no frame, and the placement made before is the whole one.
class FrameOnShow : public windowframe::FramedOnce
{
public:
    FrameOnShow(QWidget *window, const FramePlacement &placement,
                std::shared_ptr<QMargins> framesSeen)
        : FramedOnce(window)
        , m_placement(placement)
        , m_framesSeen(std::move(framesSeen))
        , m_placedAt(window->geometry().topLeft())
    {
        // A later placement before the frame is there replaces an earlier one.
        replaceWatcher(window, this, kName);
    }

    static constexpr char kName[] = "tavroFrameOnShow";

    // Where the frame is going (a window closed before its frame is in
    // place is saved there).
    const FramePlacement &placement() const { return m_placement; }
    // Whether the window is where this placement put it (not moved by other
    // means since).
    bool inPlace() const { return window()->geometry().topLeft() == m_placedAt; }

protected:
    void framed(const QMargins &m) override
    {
        if (m_framesSeen)
            *m_framesSeen = m;
        placeFramed(window(), m_placement, m);
    }

private:
    FramePlacement m_placement;
    std::shared_ptr<QMargins> m_framesSeen;
    QPoint m_placedAt;
};

// Places a window's frame: at once where the window is framed (or lives in
// the main window), else as well as can be told now, and again once it is
// framed. Until then the frame is taken to be as the window had it when it
// was last framed (`expected`), or as the last window framed had it
// (`framesSeen`, which this keeps): a window manager gives the program's
// windows alike frames, so the window seldom has to move once it shows.
void placeFrame(QWidget *w, const FramePlacement &p, const std::shared_ptr<QMargins> &framesSeen,
                const std::optional<QMargins> &expected = std::nullopt)
{
    if (!w->isWindow()) {
        // A subwindow's frame is part of it.
        if (p.position)
            w->move(*p.position);
        if (p.width || p.height)
            w->resize(p.width.value_or(w->width()), p.height.value_or(w->height()));
        return;
    }
    if (const std::optional<QMargins> m = exposedFrame(w)) {
        *framesSeen = *m;
        placeFramed(w, p, *m);
        return;
    }
    placeFramed(w, p, frameMargins(w).value_or(expected.value_or(*framesSeen)));
    new FrameOnShow(w, p, framesSeen);
}

// Keeps a window's frame where it was when the window shows again after it
// was hidden: a window manager that lets a hidden window go leaves its inside
// where its frame was, so without this a window hidden and shown again
// would come back a title bar higher each time. Made once for each window
// the placement restores or centres; lives as long as the window.
class FrameKeeper : public QObject
{
public:
    static void keep(QWidget *window, const std::shared_ptr<QMargins> &framesSeen)
    {
        if (!window->isWindow() ||
            window->findChild<QObject *>(QLatin1String(kName), Qt::FindDirectChildrenOnly))
            return;
        new FrameKeeper(window, framesSeen);
    }

    static constexpr char kName[] = "tavroFrameKeeper";

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        // A window made normal can take its normal size before it is told
        // of the state (xfwm4): it is noted as the state changes too.
        if ((event->type() == QEvent::Move || event->type() == QEvent::Resize ||
             event->type() == QEvent::WindowStateChange) &&
            m_window->isVisible() && stateOf(m_window) == Windows::StateNormal) {
            if (m_normals.size() == KeptNormals)
                m_normals.removeFirst();
            m_normals.append(m_window->geometry());
        }
        if (event->type() == QEvent::Hide) {
            if (const std::optional<QMargins> m = frameMargins(m_window)) {
                m_margins = *m;
                m_frame = m_window->geometry().marginsAdded(*m);
            }
        } else if (event->type() == QEvent::Show && m_frame) {
            // Shown again: the frame goes back where it was, from before
            // the platform window is shown. A maximised window is where the
            // window manager puts it (moving it would make it normal).
            if (stateOf(m_window) != Windows::StateNormal) {
                m_frame.reset();
                return false;
            }
            FramePlacement placement;
            placement.position = m_frame->topLeft();
            placement.onScreen = true;
            m_frame.reset();
            placeFrame(m_window, placement, m_framesSeen, m_margins);
            // The window manager places a window that maps again anew
            // unless the window asks for its position, and the platform
            // window asks only for a position the program gave it: a window
            // only the manager or its operator moved (the main window,
            // opened maximised and then put elsewhere), which the placement
            // above finds where it was, would come back somewhere else.
            if (QWindow *handle = m_window->windowHandle())
                handle->setPosition(m_window->geometry().topLeft());
        }
        return false;
    }

public:
    // The frame the window had when it was hidden; none while it shows.
    // (Once hidden, the manager lets the window go, and the platform window
    // reports no frame any more.)
    std::optional<QRect> hiddenFrame() const
    {
        return m_window->isVisible() ? std::nullopt : m_frame;
    }

    // The normal geometry a maximised window had, as the window itself saw
    // it while it was normal: the newest one not of its maximised size. A
    // window manager that resizes a window before it tells of the
    // maximised state (xfwm4) makes Qt take the maximised size for the
    // normal one.
    std::optional<QRect> normalBeforeMaximised() const
    {
        if (stateOf(m_window) != Windows::StateMaximised)
            return std::nullopt;
        for (auto it = m_normals.crbegin(); it != m_normals.crend(); ++it)
            if (it->size() != m_window->size())
                return *it;
        return std::nullopt;
    }

private:
    // How many of the last normal geometries are kept: a manager's
    // maximising moves and resizes the window once each before it tells
    // of the state.
    static constexpr int KeptNormals = 4;

    FrameKeeper(QWidget *window, std::shared_ptr<QMargins> framesSeen)
        : QObject(window)
        , m_window(window)
        , m_framesSeen(std::move(framesSeen))
    {
        setObjectName(QLatin1String(kName));
        window->installEventFilter(this);
    }

    QWidget *m_window;
    std::shared_ptr<QMargins> m_framesSeen;
    std::optional<QRect> m_frame;
    QMargins m_margins;
    QList<QRect> m_normals;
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
        replaceWatcher(window, this, kName);
    }

    static constexpr char kName[] = "tavroCentreOnShow";

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Show) {
            m_window->removeEventFilter(this);
            setObjectName(QString());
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

// The flags of a top-level window with or without an owner: the window
// system learns the owner of a dialog only (WM_TRANSIENT_FOR); the title-bar
// buttons stay as they are.
Qt::WindowFlags ownedKind(Qt::WindowFlags flags, bool owned)
{
    return (flags & ~Qt::WindowType_Mask) | (owned ? Qt::Dialog : Qt::Window);
}

// The state a window asks the window manager for as it is mapped (ICCCM:
// WM_HINTS' initial state), iconic or normal, the other hints kept. Qt
// writes it only when the program itself minimises a window, not when the
// operator does it through the window manager; and it is read at each map,
// so a state asked for once stays asked for until it is written again.
void setInitialState(QWidget *w, bool iconic)
{
    // A window never shown has its native window made for the hint.
    if (!w->windowHandle() && !iconic)
        return;
    // flags, input, initial_state, icon_pixmap, icon_window, icon_x,
    // icon_y, icon_mask, window_group
    constexpr int HintsLength = 9;
    constexpr int StateField = 2;
    constexpr quint32 StateHint = 1u << 1;
    constexpr quint32 NormalState = 1;
    constexpr quint32 IconicState = 3;
    const std::optional<QList<quint32>> kept =
        x11props::values(w->winId(), "WM_HINTS", HintsLength, x11props::Type::WmHints);
    // Nothing asked for and nothing to ask: a normal map.
    if (!iconic && (!kept || kept->size() <= StateField || !(kept->at(0) & StateHint) ||
                    kept->at(StateField) != IconicState))
        return;
    QList<quint32> hints = kept.value_or(QList<quint32>());
    hints.resize(HintsLength);
    hints[0] |= StateHint;
    hints[StateField] = iconic ? IconicState : NormalState;
    x11props::setValues(w->winId(), "WM_HINTS", x11props::Type::WmHints, hints);
}

} // namespace

Windows::Windows(RegistryStore *store, const QString &applicationName)
    : m_store(store)
    , m_applicationName(applicationName)
    , m_framesSeen(std::make_shared<QMargins>())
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

QRect Windows::outerGeometry(const QWidget *w)
{
    if (!w->isWindow())
        return w->geometry();
    const QObject *child =
        w->findChild<QObject *>(QLatin1String(FrameOnShow::kName), Qt::FindDirectChildrenOnly);
    const auto *pending = dynamic_cast<const FrameOnShow *>(child);
    if (pending && pending->inPlace()) {
        // Not framed yet: where and how large the frame is going to be.
        const FramePlacement &p = pending->placement();
        return {p.position.value_or(w->geometry().topLeft()),
                QSize(p.width.value_or(w->width()), p.height.value_or(w->height()))};
    }
    if (w->isVisible())
        if (const std::optional<QMargins> m = frameMargins(w))
            return w->geometry().marginsAdded(*m);
    const auto *keeper = dynamic_cast<const FrameKeeper *>(
        w->findChild<QObject *>(QLatin1String(FrameKeeper::kName), Qt::FindDirectChildrenOnly));
    if (const std::optional<QRect> hidden = keeper ? keeper->hiddenFrame() : std::nullopt)
        return *hidden;
    if (const std::optional<QMargins> m = frameMargins(w))
        return w->geometry().marginsAdded(*m);
    // Shown without a frame, the inside is all of it; not made yet, the
    // widget's own position is the one it was given.
    return w->testAttribute(Qt::WA_WState_Created) ? w->geometry() : w->frameGeometry();
}

void Windows::saveWindowPosition(QWidget *window, const QString &key)
{
    QWidget *w = placed(window);
    // Waiting to be centred by the size its layout gives it when it shows:
    // the window has had no placement yet, and the one stored stays.
    if (w->isWindow() && !w->testAttribute(Qt::WA_Resized) &&
        w->findChild<QObject *>(QLatin1String(CentreOnShow::kName), Qt::FindDirectChildrenOnly))
        return;
    const int state = stateOf(w);
    const QRect frame = outerGeometry(w);
    const double tx = twipsPerPixelX(w);
    const double ty = twipsPerPixelY(w);
    savePlacement(key, state,
                  {toTwips(frame.x(), tx), toTwips(frame.y(), ty), toTwips(frame.width(), tx),
                   toTwips(frame.height(), ty)});
}

void Windows::setOwner(QWidget *window, QWidget *owner)
{
    window->setParent(owner, ownedKind(window->windowFlags(), owner != nullptr));
}

void Windows::bringToFront(QWidget *window)
{
    // A window shown anew gets the activation from the window manager as it
    // maps it. Asked for by the program, the activation would leave only
    // once the program has handled the mapping, and could take the keyboard
    // from a window the operator went to meanwhile. Where no window manager
    // runs, nobody gives it: the program does, once the window is mapped.
    const bool shown = window->isVisible();
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    if (shown || x11props::windowManagerRuns(window->winId()) == false)
        window->activateWindow();
}

void Windows::showWithoutActivating(QWidget *window, bool minimised)
{
    // A minimised window comes back on the task bar only; any other maps
    // normal, whatever an earlier showing asked for.
    setInitialState(window, minimised);
    // The wish is read off the native window as it maps (X11: a user time of
    // 0, which tells the manager not to focus it). The widget's attribute
    // reaches a native window only when that is made, which the placement
    // of a window may do again as it shows; a window made before is told
    // directly. Both only for this showing.
    static constexpr char ShowWithoutActivating[] = "_q_showWithoutActivating";
    const bool attribute = window->testAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    if (QWindow *handle = window->windowHandle())
        handle->setProperty(ShowWithoutActivating, true);
    window->show();
    window->setAttribute(Qt::WA_ShowWithoutActivating, attribute);
    if (QWindow *handle = window->windowHandle())
        handle->setProperty(ShowWithoutActivating, attribute ? QVariant(true) : QVariant());
}

std::optional<QRect> Windows::normalGeometryOfMaximised(const QWidget *window)
{
    const auto *keeper = dynamic_cast<const FrameKeeper *>(window->findChild<QObject *>(
        QLatin1String(FrameKeeper::kName), Qt::FindDirectChildrenOnly));
    return keeper ? keeper->normalBeforeMaximised() : std::nullopt;
}

void Windows::forgetMinimisedShowing(QWidget *window)
{
    setInitialState(window, false);
}

bool Windows::takesTheKeyboard(const QWidget *window)
{
    const Qt::WindowType type = window->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen &&
           !(window->windowFlags() & Qt::WindowDoesNotAcceptFocus) &&
           !window->testAttribute(Qt::WA_ShowWithoutActivating);
}

void Windows::keepAboveOwner(QWidget *window) const
{
    if (!m_mainWindow || window == m_mainWindow || !window->isWindow())
        return;
    const QWidget *owner = window->parentWidget();
    if (!owner || owner->window() != m_mainWindow->window())
        return;
    if (window->windowType() == Qt::Window && !window->isVisible())
        window->setWindowFlags(ownedKind(window->windowFlags(), true));
}

bool Windows::restore(QWidget *window, const QString &key, bool positionOnly, bool maximise,
                      bool onScreen)
{
    keepAboveOwner(window);
    QWidget *w = placed(window);
    FrameKeeper::keep(w, m_framesSeen);
    const RestorePlan plan = planRestore(key, positionOnly, maximise, stateOf(w) == StateNormal);
    if (plan.setMaximised)
        w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    if (!plan.normal)
        return false;

    const double tx = twipsPerPixelX(w);
    const double ty = twipsPerPixelY(w);
    FramePlacement placement;
    if (plan.left || plan.top) {
        const QPoint at = outerGeometry(w).topLeft();
        placement.position = QPoint(plan.left ? toPixels(*plan.left, tx) : at.x(),
                                    plan.top ? toPixels(*plan.top, ty) : at.y());
        placement.onScreen = onScreen && w->isWindow();
    }
    // Stored sizes are outer sizes: the frame is taken off once known.
    if (plan.width)
        placement.width = toPixels(*plan.width, tx);
    if (plan.height)
        placement.height = toPixels(*plan.height, ty);
    // A stored size the window cannot be laid out in (written by a window
    // that never showed) is not taken: the window keeps its own.
    if (w->isWindow() && (placement.width || placement.height)) {
        const QMargins margins = knownFrameMargins(w);
        const QSize smallest = smallestInside(w);
        if ((placement.width &&
             *placement.width - margins.left() - margins.right() < smallest.width()) ||
            (placement.height &&
             *placement.height - margins.top() - margins.bottom() < smallest.height())) {
            placement.width.reset();
            placement.height.reset();
        }
    }
    if (placement.position || placement.width || placement.height)
        placeFrame(w, placement, m_framesSeen);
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

void Windows::moveFrame(QWidget *window, const QPoint &frameTopLeft)
{
    keepAboveOwner(window);
    QWidget *w = placed(window);
    FrameKeeper::keep(w, m_framesSeen);
    FramePlacement placement;
    placement.position = frameTopLeft;
    placement.onScreen = w->isWindow();
    placeFrame(w, placement, m_framesSeen);
}

bool Windows::restorePinnedPosition(QWidget *window, const QString &key)
{
    keepAboveOwner(window);
    QWidget *w = placed(window);
    FrameKeeper::keep(w, m_framesSeen);
    const RestorePlan plan = planRestore(key, true, false, stateOf(w) == StateNormal);
    // A top at or above the opening value (none stored) leaves the window
    // centred.
    if (!plan.normal || !plan.top || centreAfterPinnedRestore(*plan.top)) {
        centre(window);
        return true;
    }
    const QPoint at = outerGeometry(w).topLeft();
    FramePlacement placement;
    placement.position = QPoint(plan.left ? toPixels(*plan.left, twipsPerPixelX(w)) : at.x(),
                                toPixels(*plan.top, twipsPerPixelY(w)));
    placement.onScreen = w->isWindow();
    placeFrame(w, placement, m_framesSeen);
    return false;
}

void Windows::centre(QWidget *window) const
{
    keepAboveOwner(window);
    QWidget *w = placed(window);
    FrameKeeper::keep(w, m_framesSeen);
    if (w->isWindow() && !w->isVisible()) {
        new CentreOnShow(w, [this, window] { centreNow(window); });
        // A window its layout gives its size when it shows has no size to
        // centre by before: it is centred once, then. (Centred now by the
        // size it has before its layout, a placement would be under way
        // that could reach the window system after the right one.)
        if (!w->testAttribute(Qt::WA_Resized))
            return;
    }
    centreNow(window);
}

void Windows::centreNow(QWidget *window) const
{
    QWidget *w = placed(window);
    const bool overMain = m_mainWindow && m_mainWindow != window;
    if (!w->isWindow()) {
        if (overMain)
            utlWidgets::centreForm(w, m_mainWindow);
        return;
    }
    // No main window to centre over (yet): the screen stands in for it; a
    // maximised main window takes the available screen, where the window
    // manager puts it (framed, it may still stand at its normal size on a
    // busy machine: the manager maximises it after framing it).
    std::optional<QRect> reference;
    const QWidget *main = overMain ? m_mainWindow->window() : nullptr;
    if (main && main->isMaximized()) {
        if (const QScreen *screen =
                main->screen() ? main->screen() : QGuiApplication::primaryScreen())
            reference = screen->availableGeometry();
    } else if (main)
        reference = outerGeometry(main);
    else if (const QScreen *screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen())
        reference = screen->availableGeometry();
    if (!reference)
        return;
    const QSize own = outerGeometry(w).size();
    FramePlacement placement;
    placement.position = QPoint(reference->left() + (reference->width() - own.width()) / 2,
                                reference->top() + (reference->height() - own.height()) / 2);
    placement.centreIn = *reference;
    placement.centredInside = w->size();
    placement.onScreen = true;
    placeFrame(w, placement, m_framesSeen);
}
