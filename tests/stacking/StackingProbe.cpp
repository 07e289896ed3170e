// A small Qt Widgets program whose windows stack the ways the program's
// windows could: a main window, three tool windows and application-modal
// boxes (a message box, Qt's own file dialog, a box owned by a tool window),
// each window given the owner (WM_TRANSIENT_FOR) the command line chooses.
// stacking-table.sh drives it under a window manager and reads how the
// manager stacks, activates and minimises its windows (measurements.md, "How
// the windows stack under a window manager").
//
//   stacking_probe --tools main|group-after|leader|group --boxes owner|leader|group
//                  [--modality application|window]
//
// tool windows transient for:
//   main         the main window (Qt's own choice for an owned dialog)
//   group-after  the window group (the root window), written over Qt's
//                choice once the window manager has mapped the window
//   leader       the client leader (Qt's own choice for an unowned dialog)
//   group        the window group, made the transient parent before the
//                window maps (as the program's WindowGroup does)
// modal boxes transient for:
//   owner        the window that opens them (Qt's own choice)
//   leader       the client leader (the box has no owner)
//   group        the window group, before the box maps
// The boxes are application-modal, as the program's are, unless
// "--modality window" makes them window-modal (QDialog::open()'s choice).
//
// Commands, one a line on the standard input (keys would not reach a window
// a modal box blocks): "tool N" opens tool window N (1-3) or brings it back
// on top, "box" opens a message box owned by the main window, "toolbox N"
// one owned by tool window N, "file" a file dialog owned by the main window,
// "close" closes the open box, "quit". Every showing of a window prints
// "shown NAME 0xID" (NAME its title, ID its X window) on the standard output.

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QSocketNotifier>
#include <QTextStream>
#include <QVBoxLayout>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <unistd.h>

namespace {

constexpr int ToolWindows = 3;
const QRect MainPlace(40, 40, 900, 700);
constexpr QSize ToolSize(260, 160);
const std::array<QPoint, ToolWindows> ToolPlaces = {QPoint(80, 120), QPoint(620, 120),
                                                    QPoint(80, 520)};

// Main (for tool windows) and Own (for boxes) leave Qt's choice: the parent.
enum class Owner { Main, GroupAfter, Leader, Group, Own };

struct Choice
{
    Owner tools = Owner::Group;
    Owner boxes = Owner::Group;
    Qt::WindowModality modality = Qt::ApplicationModal;
};

std::optional<Choice> choiceFrom(const QStringList &arguments)
{
    Choice c;
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        const QString &value = arguments[i + 1];
        if (arguments[i] == QLatin1String("--tools")) {
            if (value == QLatin1String("main"))
                c.tools = Owner::Main;
            else if (value == QLatin1String("group-after"))
                c.tools = Owner::GroupAfter;
            else if (value == QLatin1String("leader"))
                c.tools = Owner::Leader;
            else if (value == QLatin1String("group"))
                c.tools = Owner::Group;
            else
                return std::nullopt;
        } else if (arguments[i] == QLatin1String("--boxes")) {
            if (value == QLatin1String("owner"))
                c.boxes = Owner::Own;
            else if (value == QLatin1String("leader"))
                c.boxes = Owner::Leader;
            else if (value == QLatin1String("group"))
                c.boxes = Owner::Group;
            else
                return std::nullopt;
        } else if (arguments[i] == QLatin1String("--modality")) {
            if (value == QLatin1String("application"))
                c.modality = Qt::ApplicationModal;
            else if (value == QLatin1String("window"))
                c.modality = Qt::WindowModal;
            else
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    if (arguments.size() % 2 == 0)
        return std::nullopt;
    return c;
}

xcb_connection_t *connection()
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootOf(xcb_window_t window)
{
    xcb_query_tree_reply_t *tree =
        xcb_query_tree_reply(connection(), xcb_query_tree(connection(), window), nullptr);
    if (!tree)
        return XCB_NONE;
    const xcb_window_t root = tree->root;
    std::free(tree);
    return root;
}

class Probe : public QObject
{
public:
    explicit Probe(const Choice &choice)
        : m_choice(choice)
        , m_input(STDIN_FILENO, QSocketNotifier::Read)
    {
        m_main.setWindowTitle(QStringLiteral("probe main"));
        m_main.setCentralWidget(new QLabel(QStringLiteral("main window")));
        m_main.setGeometry(MainPlace);
        qApp->installEventFilter(this);
        connect(&m_input, &QSocketNotifier::activated, this, &Probe::readCommands);
        m_main.show();
    }

    ~Probe() override
    {
        // Unowned tool windows have no parent to delete them.
        for (QDialog *t : m_tools)
            if (t && !t->parent())
                delete t;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A window's show event comes before Qt maps it (and writes its
        // transient parent into WM_TRANSIENT_FOR); its first expose after.
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget->isWindow() && widget->windowHandle())
                showing(widget);
        } else if (event->type() == QEvent::Expose && m_afterMapping.contains(watched)) {
            auto *window = static_cast<QWindow *>(watched);
            if (window->isExposed()) {
                m_afterMapping.removeOne(watched);
                writeGroupAfterMapping(window);
            }
        }
        return false;
    }

private:
    bool isTool(const QWidget *w) const
    {
        return std::find(m_tools.begin(), m_tools.end(), w) != m_tools.end();
    }

    void showing(QWidget *window)
    {
        // Only the probe's own windows: a file dialog's pop-ups keep Qt's.
        if (window != &m_main && window != m_box && !isTool(window))
            return;
        const Owner owner = isTool(window)    ? m_choice.tools
                            : window == m_box ? m_choice.boxes
                                              : Owner::Own;
        if (owner == Owner::Group)
            window->windowHandle()->setTransientParent(group(window));
        else if (owner == Owner::GroupAfter && !m_afterMapping.contains(window->windowHandle()))
            m_afterMapping << window->windowHandle();
        std::printf("shown %s 0x%llx\n", qPrintable(window->windowTitle()),
                    static_cast<unsigned long long>(window->winId()));
        std::fflush(stdout);
    }

    // The root window as a foreign window: transient for the whole group.
    QWindow *group(QWidget *window)
    {
        if (!m_group)
            m_group.reset(QWindow::fromWinId(WId(rootOf(xcb_window_t(window->winId())))));
        return m_group.get();
    }

    void writeGroupAfterMapping(QWindow *window)
    {
        const auto id = static_cast<xcb_window_t>(window->winId());
        const xcb_window_t root = rootOf(id);
        xcb_change_property(connection(), XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_TRANSIENT_FOR,
                            XCB_ATOM_WINDOW, 32, 1, &root);
        xcb_flush(connection());
    }

    QWidget *ownerOfBox(QWidget *opener) const
    {
        return m_choice.boxes == Owner::Leader ? nullptr : opener;
    }

    QDialog *tool(int n)
    {
        QDialog *&t = m_tools[std::size_t(n - 1)];
        if (!t) {
            t = new QDialog(m_choice.tools == Owner::Leader ? nullptr : &m_main);
            t->setWindowTitle(QStringLiteral("tool %1").arg(n));
            auto *layout = new QVBoxLayout(t);
            layout->addWidget(new QLabel(QStringLiteral("tool window %1").arg(n)));
            t->setGeometry(QRect(ToolPlaces[std::size_t(n - 1)], ToolSize));
            // The title-bar buttons of a main window: a tool window minimises.
            t->setWindowFlags(t->windowFlags() | Qt::WindowMinimizeButtonHint);
        }
        return t;
    }

    void openModal(QDialog *box)
    {
        box->setAttribute(Qt::WA_DeleteOnClose);
        // Not open(): it makes a box window-modal, and Qt blocks the windows
        // of a window-modal box through its transient parent only.
        box->setWindowModality(m_choice.modality);
        m_box = box;
        box->show();
    }

    void run(const QString &line)
    {
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        const QString command = words.value(0);
        const int n = words.value(1).toInt();
        const bool toolNumber = n >= 1 && n <= ToolWindows;
        if (command == QLatin1String("tool") && toolNumber) {
            QDialog *t = tool(n);
            t->setWindowState(t->windowState() & ~Qt::WindowMinimized);
            t->show();
            t->raise();
            t->activateWindow();
        } else if (command == QLatin1String("box")) {
            auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("box"),
                                        QStringLiteral("A modal box."), QMessageBox::Ok,
                                        ownerOfBox(&m_main));
            openModal(box);
        } else if (command == QLatin1String("toolbox") && toolNumber) {
            auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("box"),
                                        QStringLiteral("A modal box of a tool window."),
                                        QMessageBox::Ok, ownerOfBox(tool(n)));
            openModal(box);
        } else if (command == QLatin1String("file")) {
            auto *dialog = new QFileDialog(ownerOfBox(&m_main), QStringLiteral("file"));
            dialog->setOption(QFileDialog::DontUseNativeDialog);
            openModal(dialog);
        } else if (command == QLatin1String("close")) {
            if (m_box)
                m_box->reject();
        } else if (command == QLatin1String("quit")) {
            qApp->quit();
        } else {
            std::fprintf(stderr, "unknown command: %s\n", qPrintable(line));
        }
    }

    void readCommands()
    {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            m_input.setEnabled(false);
            qApp->quit();
            return;
        }
        m_pending.append(buffer, got);
        qsizetype end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            run(QString::fromLocal8Bit(m_pending.left(end)).trimmed());
            m_pending.remove(0, end + 1);
        }
    }

    const Choice m_choice;
    std::unique_ptr<QWindow> m_group;
    QMainWindow m_main;
    std::array<QDialog *, ToolWindows> m_tools = {};
    QPointer<QDialog> m_box;
    QList<QObject *> m_afterMapping;
    QSocketNotifier m_input;
    QByteArray m_pending;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const std::optional<Choice> choice = choiceFrom(app.arguments());
    if (!choice || !connection()) {
        std::fprintf(stderr,
                     "usage (X11 only): %s --tools main|group-after|leader|group "
                     "--boxes owner|leader|group [--modality application|window]\n",
                     argv[0]);
        return 2;
    }
    Probe probe(*choice);
    return app.exec();
}
