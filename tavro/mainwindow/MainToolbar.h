#pragma once

#include <QHash>
#include <QSet>
#include <QToolBar>

#include <functional>

class CommandTable;
class QAction;
class QMainWindow;
class QStyle;
class QWidget;
class UiStateModel;

// The main window's toolbar, Toolbar1: one button per toolbar command in
// their order with their separators, then the logo placeholder
// ("toolbarlogo", holding the logo picture) and "dummybuttonrechts". It
// only shows what the rules and the user's choices decided (UiStateModel);
// a click runs the command of the button's key in the CommandTable, whose
// runner traces an error it catches instead of letting it end the program.
class MainToolbar : public QToolBar
{
    Q_OBJECT

public:
    static constexpr int SmallIcon = 16;
    static constexpr int LargeIcon = 32;

    MainToolbar(QMainWindow &window, CommandTable &commands);

    // A picture of the toolbar's image list by its name ("read", "write",
    // "lockblock", "readEPC", "writeEPC"), for the windows that take their
    // icons from it; null for a name the list lacks.
    static QIcon image(const QString &name);
    // The picture of image number `image` (1 to 19) as `style` makes it at
    // once; null for another number or an image the style lacks.
    static QIcon picture(QStyle *style, int image);

    QAction *button(const QString &key) const { return m_buttons.value(key); }
    // The picture of a button, also of one not shown yet (which gets its
    // picture only when it first shows); none for an unknown key.
    QIcon buttonPicture(const QString &key);
    QWidget *logo() const { return m_logo; }

    // Makes the toolbar match the model: shown or hidden, icon size,
    // captions, dock edge, each button's visibility and enabled state.
    void apply(const UiStateModel &model);
    // Re-reads which commands exist.
    void refreshAvailability();

    // The "configuration" button's rectangle in toolbar coordinates (empty
    // when hidden).
    QRect configurationRect() const;
    // Right click: the window decides what opens.
    std::function<void(const QPoint &toolbarPos)> onRightClick;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void updateEnabled(const QString &key);

    QMainWindow &m_window;
    CommandTable &m_commands;
    QHash<QString, QAction *> m_buttons;
    QHash<QString, bool> m_ruleEnabled;
    QWidget *m_logo = nullptr;
    QAction *m_logoAction = nullptr;
    QAction *m_dummyAction = nullptr;
    int m_image = -1;           // the image list in use: 0 small, 1 large
    QSet<QAction *> m_pictured; // the buttons given a picture of that list
};
