#pragma once

// The HTML view: a browser (QtWebEngine) showing the pages the program
// writes, served from memory by CPageServer. It catches every form post of
// those pages (the before-navigate hook gets the URL and the exact post
// data), feeds the posted lines to the configuration model under the model
// lock and hands the page action the model returns to the application.
//
// Page A is the page the operator sees; page B only holds the waiting page
// shown while a job prepares page A. The browser's own context menu never
// opens (a right click goes to the parent window), nothing is cached, and
// links to the program's files open them as documents instead of navigating.

#include "CProgramPages.h"

#include <QUrl>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class CDeviceConfig;
class CHtmlWriter;
class CPageServer;
class CPageStore;
class QWebEngineProfile;
class QWebEngineView;

class CHmView : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char *PageA = "pagea.htm";
    static constexpr const char *PageB = "pageb.htm";

    // The writer's base URL and resources are set to the view's server.
    CHmView(CDeviceConfig &model, CPageStore &store, CHtmlWriter &writer,
            QWidget *parent = nullptr);
    ~CHmView() override;

    QWebEngineView *browser() const { return m_browser; }
    CPageServer &server() const { return *m_server; }
    QUrl PageUrl(const char *page) const;

    // Shows a page; the same URL as now is loaded again (pages are rewritten
    // under the same name).
    void ShowPage(const char *page);
    // Page B with the waiting text, shown.
    void ShowWaitingPage();

    // What the model's answer to a post asks for: the number of a posted
    // "u" button (then its value), or 0 for a configuration post, after which
    // the page job applies the values and builds page A.
    using ActionHandler = std::function<void(unsigned action, const std::string &text)>;
    void SetActionHandler(ActionHandler handler) { m_onAction = std::move(handler); }
    // Links to ".cfg" files open only when a description compiler is set.
    void SetCompilerAvailable(bool available) { m_compilerAvailable = available; }

    // The program's own pages, written into page A and shown; what they list
    // comes from the sources (none: the pages cannot be written).
    void SetPageSources(ProgramPageSources *sources) { m_sources = sources; }
    bool ShowStartScreen();
    bool ShowSearchResult();
    // A status text ("no information available" when empty).
    bool ShowStatusText(const std::string &text);
    // The start options below an error banner (none when the text is empty).
    bool ShowErrorStartPage(const std::string &text);
    bool ShowUpdatePage(const std::string &updatePath, bool withButton, const std::string &text);
    // A page job that ended without a page.
    bool ShowCommunicationError();
    // The loaded description programs and the compiler command.
    bool ShowFormatOverview();
    // The description compiler's listing file, as text (false when the file
    // cannot be read: the page shown stays).
    bool ShowCompilerListing(const std::string &path);
    // The first page: the loading report, then the autostart's connection
    // (when given) or the start options.
    // With programList (the verbose start) the loaded description programs
    // and the compiler command follow the report.
    bool ShowStartupPage(const std::vector<std::string> &report,
                         const ProgramPageSources::Connection *autoStart, bool programList = false);
    // The page that checks cookies and scripting, then leads on to `url`
    // (a device's web interface); the stamp makes its cookie its own.
    bool ShowCookieTestPage(const std::string &url, unsigned stamp);
    void SetCompilerCommand(const std::string &command) { m_compilerCommand = command; }

    // The before-navigate hook for a form post: URL and post data as sent.
    void OnBeforeNavigate(const QUrl &url, const QByteArray &postData);

signals:
    // A page posted (after the model took the post).
    void postHandled(unsigned action, const QString &text);
    // A link to one of the program's files (description, configuration,
    // update) was followed.
    void openDocument(const QString &path);

private:
    class Page;

    CDeviceConfig &m_model;
    CHtmlWriter &m_writer;
    CPageServer *m_server;
    QWebEngineProfile *m_profile;
    QWebEngineView *m_browser;
    Page *m_page;
    ActionHandler m_onAction;
    ProgramPageSources *m_sources = nullptr;
    bool m_compilerAvailable = false;
    std::string m_compilerCommand;
};
