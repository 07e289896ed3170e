#pragma once

#include <QEventLoop>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>

#include <gtest/gtest.h>

#include <memory>

namespace browsertest {

// Runs a script in the page and returns its result once the browser has
// answered. The event loop runs meanwhile, without sleeping: the browser
// does its own work on this thread. A page that starts or finishes loading
// a document may drop the answer of a script sent to the one before: then
// the result is an invalid value (the caller reads the new page again; a
// script that clicked is not sent twice). After `timeoutMs` without an
// answer the test fails. The answer is shared with the callback, which may
// still come later.
inline QVariant runScript(QWebEnginePage *page, const QString &script, int timeoutMs)
{
    struct Answer
    {
        QVariant result;
        bool done = false;
        QPointer<QEventLoop> loop;
    };
    auto answer = std::make_shared<Answer>();
    QEventLoop loop;
    answer->loop = &loop;
    bool navigated = false;
    const auto leave = [&] {
        navigated = true;
        loop.quit();
    };
    QObject::connect(page, &QWebEnginePage::loadStarted, &loop, leave);
    QObject::connect(page, &QWebEnginePage::loadFinished, &loop, leave);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    page->runJavaScript(script, [answer](const QVariant &v) {
        answer->result = v;
        answer->done = true;
        if (answer->loop)
            answer->loop->quit();
    });
    if (!answer->done)
        loop.exec();
    EXPECT_TRUE(answer->done || navigated) << "no answer: " << script.toStdString();
    return answer->done ? answer->result : QVariant();
}

// Waits for the page to load `url` with success; made before the load is
// started. The end of any other load does not count: a page still loading
// when the next was asked for ends then too (aborted, or finished just
// before), and a test that took that end for the next page's would read
// the page before.
class PageLoadWatch
{
public:
    PageLoadWatch(QWebEnginePage *page, const QUrl &url)
    {
        QObject::connect(page, &QWebEnginePage::loadingChanged, &m_loop,
                         [this, url](const QWebEngineLoadingInfo &info) {
                             if (info.url() == url && !info.isErrorPage() &&
                                 info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) {
                                 m_loaded = true;
                                 m_loop.quit();
                             }
                         });
    }

    bool wait(int timeoutMs)
    {
        if (!m_loaded) {
            QTimer::singleShot(timeoutMs, &m_loop, &QEventLoop::quit);
            m_loop.exec();
        }
        return m_loaded;
    }

private:
    QEventLoop m_loop;
    bool m_loaded = false;
};

} // namespace browsertest
