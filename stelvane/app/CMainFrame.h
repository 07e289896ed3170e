#pragma once

#include "MainFrameServices.h"

#include <QIcon>
#include <QMainWindow>
#include <QMultiHash>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

class CConfigApp;
class CDeviceConfig;
class CHmView;
class CHtmlWriter;
class CLeftView;
class CPageController;
class CPageStore;
class PageView;
class ProgramPageSources;
class CProgressWnd;
class QMessageBox;
class CStatusSink;
class QAction;
class QMenu;

// Stelvane's main frame: the menus, accelerators and status line of the
// application's commands. It only shows what the application decides: every
// command goes to CConfigApp::OnCommand and every enabled or checked state
// comes from CConfigApp::commandState.
class CMainFrame : public QMainWindow, public MainFrameServices
{
    Q_OBJECT

public:
    static constexpr int IdlePassMs = 500;

    // The program's icon: the frame's, and so its dialogs'.
    static QIcon programIcon();

    // What the HTML view of the page column works with. Without a model the
    // column holds a plain text browser (tests of the frame's other parts).
    struct PageParts
    {
        CDeviceConfig *model = nullptr;
        CPageStore *store = nullptr;
        CHtmlWriter *writer = nullptr;
        ProgramPageSources *sources = nullptr;
        // The loading report of the first page.
        std::vector<std::string> startupReport;
        // The verbose start: the loaded description programs follow it.
        bool programList = false;
    };

    explicit CMainFrame(CConfigApp &app, QWidget *parent = nullptr);
    CMainFrame(CConfigApp &app, PageParts pages, QWidget *parent = nullptr);
    ~CMainFrame() override;

    // The actions of a command (Port Setup is in two menus).
    QList<QAction *> actions(int id) const { return m_actions.values(id); }
    void updateCommandUi();
    // The idle prompt: the worker's status text, the connection of the
    // selection, or "Ready".
    QString idleText() const;
    // The device tree; none with -hidetree or without a device list.
    CLeftView *tree() const { return m_tree; }
    // The "&Device" menu (also the tree's context menu).
    QMenu *deviceMenu() const { return m_deviceMenu; }
    CProgressWnd *progressWindow() const;
    // The HTML view and its decisions; none without page parts.
    CHmView *htmlView() const { return m_htmlView; }
    CPageController *pageController() const { return m_pageController.get(); }

    void postNotify(int code, qint64 value) override;
    void postCommand(int id) override;
    void showIdleStatus() override;
    int messageBox(const QString &text, int type) override;
    bool askReload(const QString &fileName, bool *automatic) override;
    void showAbout() override;
    void closeFrame() override;
    void focusPane(bool next) override;
    void postStatusIdle() override;
    void postProgress(std::weak_ptr<CStatusSink> sink, bool active, const QString &text,
                      int delayMs) override;
    void postMessageBox(const QString &text) override;
    void postErrorBox(const QString &text, const QString &title) override;
    void showStartScreen() override;
    void showCookieTestPage(const QString &url) override;

    // Closes the frame as the program's stop signal does: a running job
    // that does not end in time is ended without asking, and a close whose
    // question is up gets Yes for its answer. True when closed.
    bool closeTerminating();

    // An update hint to the views only (the document's NotifyViews).
    void NotifyViews(int hint, qint64 value);
    // The window title: the document's title, then the program's.
    void UpdateTitle();
    // The File menu's recent files (shown in place of "Recent File").
    QList<QAction *> recentFileActions() const { return m_recentActions; }
    void updateRecentFiles();

signals:
    // A worker notification after the application has had its share; the
    // views take it as an update hint.
    void workerNotified(int code, qint64 value);

protected:
    // The close box and File > Exit: the running job is asked to end first,
    // and a job that does not end keeps the frame open unless the operator
    // terminates it.
    void closeEvent(QCloseEvent *event) override;
    // Files dropped onto the window open as the document.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void buildMenus();
    QAction *makeAction(int id, const QString &text, const char *shortcut);
    void runCommand(int id);
    void onWorkerNotify(int code, qint64 value);
    void buildClient(PageParts &pages);
    QWidget *buildPageColumn(PageParts &pages);
    void runDeferred();
    // A box of that icon (QMessageBox::Icon), shown on this thread later.
    void postBox(int icon, const QString &title, const QString &text);
    // While a job's progress window shows, the frame takes no input but its
    // close (the close box, File > Exit).
    void blockInput(bool blocked);

    CConfigApp &m_app;
    QMultiHash<int, QAction *> m_actions;
    QTimer m_idleTimer;
    CLeftView *m_tree = nullptr;
    CHmView *m_htmlView = nullptr;
    std::unique_ptr<PageView> m_pageView;
    std::unique_ptr<CPageController> m_pageController;
    QMenu *m_deviceMenu = nullptr;
    QMenu *m_fileMenu = nullptr;
    QList<QAction *> m_recentActions;
    // The one pending progress update (a newer one replaces it).
    struct Deferred
    {
        std::weak_ptr<CStatusSink> sink;
        bool active = false;
        QString text;
    };
    Deferred m_deferred;
    bool m_deferredPending = false;
    QTimer m_deferredTimer;
    QPointer<CProgressWnd> m_progress;
    bool m_inputBlocked = false;
    bool m_terminating = false;
    // A close is under way (the close box, File > Exit), and the box it
    // asks while it is up.
    bool m_closing = false;
    QPointer<QMessageBox> m_closeQuestion;
};
