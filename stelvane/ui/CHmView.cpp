#include "CHmView.h"

#include "CChunkFile.h"
#include "CDeviceConfig.h"
#include "CHtmlWriter.h"
#include "CPageServer.h"
#include "CProgramPages.h"
#include "CompilerListing.h"

#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {
// The browser's default font, and the families of the page's own texts
// (its style sheet's).
const char kDefaultFontFamily[] = "DejaVu Sans";
const char kPageFontFamilies[] = "Verdana, Arial, Helvetica, sans-serif";
} // namespace

class CHmView::Page : public QWebEnginePage
{
public:
    Page(QWebEngineProfile *profile, CHmView &view)
        : QWebEnginePage(profile, &view)
        , m_view(view)
    {}

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        Q_UNUSED(isMainFrame);
        if (type == NavigationTypeFormSubmitted)
            return true; // the server takes the post and answers 204
        const int kind = CChunkFile::GetFileKind(url.path());
        if (kind == CChunkFile::KindNone)
            return true;
        if (kind != CChunkFile::KindSource || m_view.m_compilerAvailable)
            emit m_view.openDocument(url.isLocalFile() ? url.toLocalFile() : url.path());
        return false;
    }

private:
    CHmView &m_view;
};

CHmView::CHmView(CDeviceConfig &model, CPageStore &store, CHtmlWriter &writer, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_writer(writer)
    , m_server(new CPageServer(store, this))
    , m_profile(new QWebEngineProfile(this)) // off the record: nothing kept on disk
    , m_browser(new QWebEngineView(this))
    , m_page(new Page(m_profile, *this))
{
    m_server->Listen();
    m_profile->setHttpCacheType(QWebEngineProfile::NoCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    // The pages' style sheet names fonts for texts only; buttons, tabs and
    // lists get the same sans-serif family instead of the browser's serif
    // default (a style placed before the page's own, which still wins).
    for (const auto family : {QWebEngineSettings::StandardFont, QWebEngineSettings::SansSerifFont})
        m_profile->settings()->setFontFamily(family, QLatin1String(kDefaultFontFamily));
    QWebEngineScript fonts;
    fonts.setName(QStringLiteral("stelvane-fonts"));
    fonts.setInjectionPoint(QWebEngineScript::DocumentReady);
    fonts.setWorldId(QWebEngineScript::ApplicationWorld);
    fonts.setSourceCode(
        QStringLiteral(
            "(function(){var s=document.createElement('style');"
            "s.textContent='input,select,textarea,button,th{font-family:%1}';"
            "var h=document.head||document.documentElement;h.insertBefore(s,h.firstChild);})();")
            .arg(QLatin1String(kPageFontFamilies)));
    m_profile->scripts()->insert(fonts);
    m_browser->setPage(m_page);
    // The browser's own menu never opens; the parent gets the right click.
    m_browser->setContextMenuPolicy(Qt::NoContextMenu);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);

    {
        ModelLockGuard lock(m_model.lock());
        m_writer.SetBaseUrl(m_server->BaseUrl().toStdString());
        m_writer.UseBuiltInResources();
        m_writer.WriteMessagePage(PageB, nullptr);
    }
    connect(m_server, &CPageServer::postReceived, this, &CHmView::OnBeforeNavigate);
}

CHmView::~CHmView()
{
    // The page must go before its profile (a child created earlier).
    delete m_browser;
    delete m_page;
}

QUrl CHmView::PageUrl(const char *page) const
{
    return m_server->PageUrl(QString::fromLatin1(page));
}

void CHmView::ShowPage(const char *page)
{
    // Always a new load (setUrl loads the URL shown now again too): while a
    // load runs, the browser's URL is already the one asked for, but reload()
    // would load the last document that finished loading again and drop the
    // page asked for (the operator would be left on the waiting page).
    m_browser->setUrl(PageUrl(page));
}

void CHmView::ShowWaitingPage()
{
    {
        ModelLockGuard lock(m_model.lock());
        m_writer.WriteMessagePage(PageB, nullptr);
    }
    ShowPage(PageB);
}

void CHmView::OnBeforeNavigate(const QUrl &url, const QByteArray &postData)
{
    Q_UNUSED(url);
    unsigned action = 0;
    std::string text;
    {
        ModelLockGuard lock(m_model.lock());
        m_model.ResetPostState();
        m_model.ParsePostBody(postData.toStdString());
        action = m_model.FinishPost(text);
    }
    if (action == 0)
        ShowWaitingPage();
    if (m_onAction)
        m_onAction(action, text);
    emit postHandled(action, QString::fromStdString(text));
}

namespace {
// Writes page A under the model lock (the worker's page jobs share the writer
// and the page) and shows it when it was written.
template <typename Write>
bool writeAndShow(CHmView &view, CDeviceConfig &model, Write write)
{
    bool written = false;
    {
        ModelLockGuard lock(model.lock());
        written = write();
    }
    if (written)
        view.ShowPage(CHmView::PageA);
    return written;
}
} // namespace

bool CHmView::ShowStartScreen()
{
    if (!m_sources)
        return false;
    return writeAndShow(*this, m_model, [this] {
        return CProgramPages(m_writer, *m_sources).WriteStartPage(PageA);
    });
}

bool CHmView::ShowSearchResult()
{
    if (!m_sources)
        return false;
    return writeAndShow(*this, m_model, [this] {
        return CProgramPages(m_writer, *m_sources).WriteSearchResultPage(PageA);
    });
}

bool CHmView::ShowStatusText(const std::string &text)
{
    const std::string shown = text.empty() ? "no information available" : text;
    return writeAndShow(*this, m_model,
                        [this, &shown] { return m_writer.WriteMessagePage(PageA, &shown); });
}

bool CHmView::ShowErrorStartPage(const std::string &text)
{
    if (!m_sources)
        return false;
    return writeAndShow(*this, m_model, [this, &text] {
        return CProgramPages(m_writer, *m_sources).WriteErrorStartPage(PageA, text);
    });
}

bool CHmView::ShowUpdatePage(const std::string &updatePath, bool withButton,
                             const std::string &text)
{
    if (!m_sources)
        return false;
    return writeAndShow(*this, m_model, [&] {
        return CProgramPages(m_writer, *m_sources)
            .WriteUpdatePage(PageA, updatePath, withButton, text);
    });
}

bool CHmView::ShowCommunicationError()
{
    if (!m_sources)
        return false;
    return writeAndShow(*this, m_model, [this] {
        return CProgramPages(m_writer, *m_sources).WriteCommunicationErrorPage(PageA);
    });
}

bool CHmView::ShowFormatOverview()
{
    if (!m_sources)
        return false;
    return writeAndShow(*this, m_model, [this] {
        if (!m_writer.OpenPage(PageA))
            return false;
        m_model.WriteProgramList();
        CProgramPages(m_writer, *m_sources).WriteCompilerLine(m_compilerCommand);
        return m_writer.ClosePage();
    });
}

bool CHmView::ShowCompilerListing(const std::string &path)
{
    compilerlisting::Listing listing;
    if (!compilerlisting::Read(path, listing))
        return false;
    return writeAndShow(*this, m_model, [this, &listing] {
        return compilerlisting::WritePage(m_writer, PageA, listing);
    });
}

bool CHmView::ShowStartupPage(const std::vector<std::string> &report,
                              const ProgramPageSources::Connection *autoStart, bool programList)
{
    if (!m_sources)
        return false;
    return writeAndShow(*this, m_model, [&] {
        CProgramPages pages(m_writer, *m_sources);
        std::function<void()> list;
        if (programList)
            list = [this, &pages] {
                m_model.WriteProgramList();
                pages.WriteCompilerLine(m_compilerCommand);
            };
        return pages.WriteStartupPage(PageA, report, autoStart, list);
    });
}

bool CHmView::ShowCookieTestPage(const std::string &url, unsigned stamp)
{
    if (!m_sources)
        return false;
    return writeAndShow(*this, m_model, [&] {
        return CProgramPages(m_writer, *m_sources).WriteCookieTestPage(PageA, url, stamp);
    });
}
