/*
 * Checks that send hands each code to the connected listeners in the order they were connected,
 * with every delivery recorded in one shared list of listener and code.
 */
#include "CSender.h"

#include <gtest/gtest.h>

#include <vector>

TEST(CSender, DeliversEveryCodeToEachListenerBeforeSendReturns)
{
    CSender sender;
    sender.send(CSender::ClearWindows); // nobody listening: nothing happens

    std::vector<std::pair<int, int>> heard; // (listener, code)
    QObject first;
    QObject second;
    QObject::connect(&sender, &CSender::broadcast, &first,
                     [&](qint16 code) { heard.emplace_back(1, code); });
    QObject::connect(&sender, &CSender::broadcast, &second,
                     [&](qint16 code) { heard.emplace_back(2, code); });

    std::vector<std::pair<int, int>> expected;
    for (qint16 code : {1, 2, 3, 4, 5, 6, 99}) {
        sender.send(code);
        expected.emplace_back(1, code);
        expected.emplace_back(2, code);
        // Compared right after send with no event loop running, so a queued delivery would fail
        // here.
        EXPECT_EQ(heard, expected) << "code " << code;
    }

    // A window that is gone hears nothing.
    {
        // Its destruction at the end of the block also ends the connection.
        QObject closed;
        QObject::connect(&sender, &CSender::broadcast, &closed,
                         [&](qint16 code) { heard.emplace_back(3, code); });
    }
    heard.clear();
    sender.send(CSender::PortChanged);
    EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{1, 6}, {2, 6}}));
}
