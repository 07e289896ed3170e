#pragma once

#include <QMainWindow>

// Stelvane's main frame. For now an empty window whose caption carries the
// program name and version.
class CMainFrame : public QMainWindow
{
    Q_OBJECT

public:
    explicit CMainFrame(const QString &versionText, QWidget *parent = nullptr);
};
