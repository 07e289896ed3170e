#pragma once

#include "AutoLogHost.h"
#include "frmHttp.h"

#include <QPointer>

#include <functional>

class QWidget;
class TavroApp;

// The AutoLog's view of the program's windows: the boxes and dialogs, the HTTP window's data list.
// The data window plugs its caption refresh and its lines in through the two functions (none:
// nothing to refresh, no lines).
class LogServices : public AutoLogHost
{
public:
    explicit LogServices(TavroApp &app);

    void setMainWindow(QWidget *window) { m_mainWindow = window; }
    void setHttpWindow(frmHttp *window) { m_httpWindow = window; }
    frmHttp *httpWindow() const { return m_httpWindow; }

    // frmData.setCaption and the data window's lines as shown.
    std::function<void()> dataCaption;
    std::function<QStringList()> dataLines;

    void refreshDataCaption() override;
    // While [Http] "Server" is on and the HTTP window is open; dropped
    // otherwise.
    void feedHttpData(const QString &text) override;
    int messageBox(const QString &text, const QString &title, int style) override;
    void waitCursor(bool on) override;
    QString chooseLogFile(const FileChoice &choice) override;
    std::optional<QString> askComment(const QString &prompt, const QString &title,
                                      const QString &defaultText) override;
    QStringList dataWindowLines() const override;
    void showLogSuccess(const QString &text) override;

    // "desc|pattern|desc|pattern" as a file dialog's filter list.
    static QString dialogFilter(const QString &pairs);

private:
    TavroApp &m_app;
    QPointer<QWidget> m_mainWindow;
    QPointer<frmHttp> m_httpWindow;
};
