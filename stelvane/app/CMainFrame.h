#pragma once

#include "MainFrameServices.h"

#include <QMainWindow>
#include <QMultiHash>
#include <QTimer>

class CConfigApp;
class QAction;

// Stelvane's main frame: the menus, accelerators and status line of the
// application's commands. It only shows what the application decides: every
// command goes to CConfigApp::OnCommand and every enabled or checked state
// comes from CConfigApp::commandState.
class CMainFrame : public QMainWindow, public MainFrameServices
{
    Q_OBJECT

public:
    static constexpr int IdlePassMs = 500;

    explicit CMainFrame(CConfigApp &app, QWidget *parent = nullptr);
    ~CMainFrame() override;

    // The actions of a command (Port Setup is in two menus).
    QList<QAction *> actions(int id) const { return m_actions.values(id); }
    void updateCommandUi();
    QString idleText() const { return QStringLiteral("Ready"); }

    void postNotify(int code, qint64 value) override;
    void postCommand(int id) override;
    void showIdleStatus() override;
    int messageBox(const QString &text, int type) override;
    bool askReload(const QString &fileName, bool *automatic) override;
    void showAbout() override;
    void closeFrame() override;
    void focusPane(bool next) override;

signals:
    // A worker notification after the application has had its share; the
    // views take it as an update hint.
    void workerNotified(int code, qint64 value);

private:
    void buildMenus();
    QAction *makeAction(int id, const QString &text, const char *shortcut);
    void runCommand(int id);
    void onWorkerNotify(int code, qint64 value);

    CConfigApp &m_app;
    QMultiHash<int, QAction *> m_actions;
    QTimer m_idleTimer;
};
