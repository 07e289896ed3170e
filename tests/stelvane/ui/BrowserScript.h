#pragma once

#include <QString>
#include <QTest>
#include <QVariant>
#include <QWebEnginePage>

#include <gtest/gtest.h>

#include <memory>

namespace browsertest {

// Runs a script in the page and returns its result once the browser has
// answered (an invalid value after `timeoutMs`). The answer is shared with
// the callback, which may still come after a time-out.
inline QVariant runScript(QWebEnginePage *page, const QString &script, int timeoutMs)
{
    struct Answer
    {
        QVariant result;
        bool done = false;
    };
    auto answer = std::make_shared<Answer>();
    page->runJavaScript(script, [answer](const QVariant &v) {
        answer->result = v;
        answer->done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer->done; }, timeoutMs)) << script.toStdString();
    return answer->result;
}

} // namespace browsertest
