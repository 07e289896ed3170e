#pragma once

#include <QMainWindow>

// The main window of Tavro. For now an empty frame whose caption carries the
// program name and version.
class MDIForm1 : public QMainWindow
{
    Q_OBJECT

public:
    explicit MDIForm1(const QString &versionText, QWidget *parent = nullptr);
};
