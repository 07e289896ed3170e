#pragma once

#include "EventWait.h"

#include <QEventLoop>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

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

// Tells `wait` of each load the view finished, and again a few times after
// it at growing intervals (50 ms to 3.2 s). QtWebEngine 6.4 gives no signal
// for a document that replaces another one of the same address while that
// one still loads: the page read right after the last load finished is the
// one before, and the one asked for comes without any load, address, title
// or progress signal. This is a bounded follow-up of a load, not a poll.
class LoadFollowUp : public QObject
{
public:
    static constexpr int FirstMs = 50;
    static constexpr int Steps = 7;

    LoadFollowUp(QWebEngineView *view, testsupport::EventWait &wait)
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this, &wait] {
            wait.changed("looked again after a load");
            if (++m_step < Steps)
                m_timer.start(FirstMs << m_step);
        });
        QObject::connect(view, &QWebEngineView::loadFinished, this, [this, &wait](bool ok) {
            wait.changed(ok ? "load finished" : "load failed");
            m_step = 0;
            m_timer.start(FirstMs);
        });
    }

private:
    QTimer m_timer;
    int m_step = 0;
};

} // namespace browsertest
