#pragma once

#include <QMargins>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>

class QWidget;
class RegistryStore;

// Window placement between runs: each window keeps its state, position and
// size under its own key (windowkeys::) in the per-user store, section
// "<application>\<key>", values as decimal texts:
//
//   "windowState"                     0 normal, 1 minimised, 2 maximised
//   "left", "top", "width", "height"  outer frame in twips, only written while
//                                     the window is in the normal state
//
// Positions are relative to the window's container: the screen, or the main
// window's MDI area for windows that live inside it. A missing measure reads
// as -1, which means nothing is stored. Windows restore from their load
// handler and save from their close handler; the main window restores with
// `maximise` set, so it opens maximised when nothing is stored yet.
//
// The frame is what is stored and what is restored, never the inside for it:
// a window manager frames a window some time after it shows, so a window is
// placed with its inside where its frame should go until then, and its frame
// is put in place once the manager has framed it. Restored and centred
// windows are kept on the available screen with their title bar on it.
//
// A top-level window owned by the main window (its parent) is transient in
// the window system, so that the window manager keeps it above the main
// window: a click on the main window does not bury it. Qt tells the window
// system the owner of dialogs only, so such a window is made a dialog, with
// the title-bar buttons it had, when it is placed (every placement below does
// this for the window it places, before the window is first shown). A window
// whose owner changes while it lives takes its new one through setOwner. On
// X11 a window owned by the main window is transient for the program's
// window group rather than for the main window, so that minimising it
// minimises it alone and modal boxes stack above it (WindowGroup).
//
// A window with nothing stored is centred over the main window: a window
// loaded hidden whose layout gives it its size when it shows is centred
// then, once; until then it has no placement, and saving it stores nothing.
//
// One instance, owned by the application, on the application's store.
class Windows
{
public:
    static constexpr int StateNormal = 0;
    static constexpr int StateMinimised = 1;
    static constexpr int StateMaximised = 2;

    explicit Windows(RegistryStore *store,
                     const QString &applicationName = QStringLiteral("Tavro"));

    // The reference for centring (the main window).
    void setMainWindow(QWidget *mainWindow) { m_mainWindow = mainWindow; }
    QWidget *mainWindow() const { return m_mainWindow; }

    void saveWindowPosition(QWidget *window, const QString &key);
    // A top-level window's outer frame on the screen as the window system has
    // it once a window manager framed the window (where it is going while
    // that is still to come); a window inside another, its own geometry.
    static QRect outerGeometry(const QWidget *window);
    // True when no "left" is stored (also when the window ends up not normal
    // and nothing else was read).
    bool restoreWindowPosition(QWidget *window, const QString &key, bool positionOnly,
                               bool maximise);
    void restorePositionOrCentre(QWidget *window, const QString &key);
    void restoreWindowOrCentre(QWidget *window, const QString &key);
    // Puts the window's frame (once it has one) with its top-left corner at
    // `frameTopLeft`, kept on the screen.
    void moveFrame(QWidget *window, const QPoint &frameTopLeft);
    // Gives a top-level window a new owner (none: an ordinary window of its
    // own), transient for it in the window system. Hides the window.
    static void setOwner(QWidget *window, QWidget *owner);
    // Shows a window on top of the others and active: anew, or again where
    // it was, whether it was hidden, behind other windows or minimised (show
    // and raise leave a minimised window minimised); a maximised one stays
    // maximised. The one way a window's key or menu item shows its window,
    // the first time and every time after. A window shown anew is activated
    // by the window manager as it maps it, or by the program where no window
    // manager runs; the program asks for the activation of a window that
    // shows already.
    static void bringToFront(QWidget *window);
    // Shows a window without asking the window manager for the activation:
    // the window that has the keyboard keeps it. What the program does when
    // it brings back windows of its own accord (the way back from the
    // configuration program); an operator's key or menu item brings a window
    // to the front instead. `minimised`: the window manager is asked to map
    // it minimised (it comes back on the task bar only); otherwise normal,
    // whatever an earlier showing asked for.
    static void showWithoutActivating(QWidget *window, bool minimised = false);
    // Once the window manager has taken a window shown minimised: its next
    // showing (the program's own hide and show, a manager that maps it
    // again) is a normal one.
    static void forgetMinimisedShowing(QWidget *window);
    // The geometry a maximised window had while it was normal, where the
    // placement keeps its frame (Qt's own normal geometry can be the
    // maximised one: a manager may resize the window before it tells of the
    // state); none for a window not maximised or not kept.
    static std::optional<QRect> normalGeometryOfMaximised(const QWidget *window);
    // Whether a top-level window takes the keyboard as it shows: not a
    // menu, a tool tip, a splash, nor a window that never takes it or is
    // shown without the activation (the version tip).
    static bool takesTheKeyboard(const QWidget *window);

    // Dialogs with the pin box ("stay on top", "keep window open") take the
    // stored left and top; a window with no top stored, or one at or above
    // PinnedOpeningTopTwips (where such a dialog once opened while it
    // loaded), is centred over the main window. Returns true when it was
    // centred.
    static constexpr int PinnedOpeningTopTwips = -1000;
    bool restorePinnedPosition(QWidget *window, const QString &key);
    static bool centreAfterPinnedRestore(int topTwips) { return topTwips <= PinnedOpeningTopTwips; }
    // The pin box's state, a check box value (1 ticked, 0 not) under the
    // window's own key; read as ticked when not 0.
    static constexpr char OnTopValue[] = "OnTop";
    bool pinned(const QString &key) const { return getSettingNumber(key, OnTopValue, 0) != 0; }
    void savePinned(const QString &key, bool on) { saveSettingNumber(key, OnTopValue, on ? 1 : 0); }

    void saveSettingNumber(const QString &key, const QString &valueName, qint32 value);
    // The stored number, or `defaultValue` when none (or no number) is stored.
    qint32 getSettingNumber(const QString &key, const QString &valueName,
                            qint32 defaultValue) const;

    // The store logic without widgets, measures in twips.
    struct Measures
    {
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
    };
    void savePlacement(const QString &key, int windowState, const Measures &twips);

    struct RestorePlan
    {
        bool setMaximised = false;
        // Whether the window is left in the normal state; nothing else applies
        // otherwise.
        bool normal = true;
        std::optional<int> left, top, width, height; // twips, each to set
        bool nothingStored = false;                  // the operation's result
    };
    // `windowNormal`: whether the window is in the normal state before the
    // restore (a window being loaded is).
    RestorePlan planRestore(const QString &key, bool positionOnly, bool maximise,
                            bool windowNormal = true) const;

private:
    QString section(const QString &key) const;
    // A window owned by the main window and not shown yet becomes transient
    // for it.
    void keepAboveOwner(QWidget *window) const;
    // `onScreen`: the restored window is moved wholly into the screen's
    // available area, frame included: again once a window manager has
    // framed it on its showing.
    bool restore(QWidget *window, const QString &key, bool positionOnly, bool maximise,
                 bool onScreen = true);
    // Centres the window's frame over the main window's, again when it
    // shows if it is being loaded, and keeps it on the screen.
    void centre(QWidget *window) const;
    void centreNow(QWidget *window) const;

    RegistryStore *m_store;
    QString m_applicationName;
    QWidget *m_mainWindow = nullptr;
    // The frame the window manager gave the last window it framed: the
    // frame a window is taken to get until it is framed.
    std::shared_ptr<QMargins> m_framesSeen;
};
