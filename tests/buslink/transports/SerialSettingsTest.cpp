/*
 * Checks with tables how a settings text such as "9600,n,8,1" is taken apart, without opening a
 * port. parse() judges the whole text and refuses it with error 380, while splitBaud() converts
 * only the rate and keeps the rest as it stands, for joinBaud() to put back. Both report a refusal
 * by throwing a PortError.
 */
#include "SerialSettings.h"
#include "PortError.h"

#include <gtest/gtest.h>

namespace {

TEST(SerialSettingsTest, TextsTheSerialControlTakes)
{
    struct Case
    {
        QString text;
        // Lifts only the limit to the control's own rates: 230400 passes with it and fails
        // without, but "fast" and "-9600" are refused even when it is set.
        bool anyRate;
        QString canonical; // empty: refused with 380
    };
    const std::vector<Case> cases = {
        {QStringLiteral("9600,n,8,1"), false, QStringLiteral("9600,n,8,1")},
        {QStringLiteral("115200,E,7,2"), false, QStringLiteral("115200,e,7,2")},
        {QStringLiteral("256000,m,8,1.5"), false, QStringLiteral("256000,m,8,1.5")},
        {QStringLiteral("110,s,5,1"), false, QStringLiteral("110,s,5,1")},
        {QStringLiteral("14400,o,4,1"), false, QStringLiteral("14400,o,4,1")},
        // Rates outside the control's list need the handle.
        {QStringLiteral("230400,n,8,1"), false, QString()},
        {QStringLiteral("230400,n,8,1"), true, QStringLiteral("230400,n,8,1")},
        {QStringLiteral("9601,n,8,1"), false, QString()},
        // Malformed texts.
        {QStringLiteral("9600"), false, QString()},
        {QStringLiteral("9600,n,8"), false, QString()},
        {QStringLiteral("9600,n,8,1,1"), false, QString()},
        {QStringLiteral("9600,x,8,1"), false, QString()},
        {QStringLiteral("9600,n,9,1"), false, QString()},
        {QStringLiteral("9600,n,3,1"), false, QString()},
        {QStringLiteral("9600,n,8,3"), false, QString()},
        {QStringLiteral("fast,n,8,1"), true, QString()},
        {QStringLiteral("-9600,n,8,1"), true, QString()},
        {QString(), false, QString()},
    };
    for (const Case &c : cases) {
        if (c.canonical.isEmpty()) {
            try {
                SerialSettings::parse(c.text, c.anyRate);
                // Reached only if parse() did not throw. The failure is not fatal, so the
                // remaining cases still run.
                ADD_FAILURE() << c.text.toStdString() << " accepted";
            } catch (const PortError &e) {
                EXPECT_EQ(e.number(), 380);
                EXPECT_EQ(e.description(), QStringLiteral("Invalid property value"));
            }
        } else {
            // The text is rebuilt from the parsed values, which is why the parity "E" comes back
            // as "e".
            EXPECT_EQ(SerialSettings::parse(c.text, c.anyRate).text(), c.canonical)
                << c.text.toStdString();
        }
    }
}

TEST(SerialSettingsTest, TheRateSplitOfTheHandlePath)
{
    struct Case
    {
        QString text;
        qint32 baud;
        QString rest;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("115200,n,8,1"), 115200, QStringLiteral(",n,8,1")},
        {QStringLiteral("230400,e,7,2"), 230400, QStringLiteral(",e,7,2")},
        // Without a comma the text stands for the defaults.
        {QStringLiteral("115200"), 9600, QStringLiteral(",n,8,1")},
        {QString(), 9600, QStringLiteral(",n,8,1")},
        // The rate is rounded to a whole number, halves to the even one.
        {QStringLiteral("9600.4,n,8,1"), 9600, QStringLiteral(",n,8,1")},
        {QStringLiteral("2.5,x"), 2, QStringLiteral(",x")},
    };
    for (const Case &c : cases) {
        // A rate no case expects, so an output left unwritten would show.
        qint32 baud = -1;
        QString rest;
        SerialSettings::splitBaud(c.text, baud, rest);
        EXPECT_EQ(baud, c.baud) << c.text.toStdString();
        EXPECT_EQ(rest, c.rest) << c.text.toStdString();
        // Without a comma the rest comes from the defaults, not from the text, so there is nothing
        // to compare. The rate is left out as well, since rounding may change it: "2.5,x" joins to
        // a text starting with 2, and only "x" must match.
        if (c.text.contains(QLatin1Char(','))) {
            EXPECT_EQ(SerialSettings::joinBaud(baud, rest).section(QLatin1Char(','), 1),
                      c.text.section(QLatin1Char(','), 1));
        }
    }
}

TEST(SerialSettingsTest, ARateThatIsNoNumberOrTooLargeIsRefusedAndChangesNothing)
{
    // An empty rate and a word are both no number (13). The last one is a number, but beyond the
    // 2147483647 a qint32 can hold (6).
    const std::vector<std::pair<QString, int>> cases = {
        {QStringLiteral(",n,8,1"), 13},
        {QStringLiteral("fast,n,8,1"), 13},
        {QStringLiteral("99999999999,n,8,1"), 6},
    };
    for (const auto &[text, number] : cases) {
        // Values that differ from those in the cases, so an output written before the throw would
        // be noticed below.
        qint32 baud = 4800;
        QString rest = QStringLiteral(",e,7,1");
        try {
            SerialSettings::splitBaud(text, baud, rest);
            ADD_FAILURE() << text.toStdString() << " accepted";
        } catch (const PortError &e) {
            EXPECT_EQ(e.number(), number) << text.toStdString();
        }
        EXPECT_EQ(baud, 4800);
        EXPECT_EQ(rest, QStringLiteral(",e,7,1"));
    }
}

} // namespace
