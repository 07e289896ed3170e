/*
 * Checks message formatting, which replaces escapes, the program name and numbered values, and the
 * trace output built on it. Trace bytes go to a callback that collects them, so the exact output
 * can be compared.
 */
#include "modDebugOutput.h"

#include <gtest/gtest.h>

TEST(modDebugOutput, FormatMessageReplacesEscapesProgramAndValues)
{
    struct Case
    {
        QString text;
        QStringList values;
        QString expected;
    };
    // The doubled backslashes leave a backslash and a letter in the text, so the formatter has to
    // make the control characters.
    const Case cases[] = {
        {"Info about %p", {}, "Info about Tavro"},
        {"word\\r\\n\\n%1\\r\\n%2", {"one", "two"}, "word\r\n\none\r\ntwo"},
        {"a\\tb", {}, "a\tb"},
        // A value keeps its own escapes and placeholders: values are put in
        // after the escapes, in one pass.
        {"%1|%2", {"x%2\\n", "y"}, "x%2\\n|y"},
        {"%1", {"%p"}, "%p"},
        // With fewer values than the digits name, the longest number that
        // names a value wins.
        {"%10", {"v"}, "v0"},
        {"%3 %0 %01 %", {"a"}, "%3 %0 %01 %"},
        {"100%", {"a"}, "100%"},
        {"%%1", {"a"}, "%a"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(modDebugOutput::formatMessageList(c.text, c.values), c.expected)
            << c.text.toStdString();
}

TEST(modDebugOutput, TenValuesAndNumbers)
{
    // With ten values %10 is the tenth, but %11 names none and falls back to %1 followed by a 1.
    EXPECT_EQ(modDebugOutput::formatMessage("%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11", 1, 2, 3, 4, 5, 6,
                                            7, 8, 9, QStringLiteral("ten")),
              "1,2,3,4,5,6,7,8,9,ten,11");
    // 2 to the power of 40 would not fit into a 32-bit integer.
    EXPECT_EQ(modDebugOutput::formatMessage("%1 %2 %3 %4", -5, 2.5, "txt", qint64(1) << 40),
              "-5 2.5 txt 1099511627776");
}

TEST(modDebugOutput, TraceOnlyWhenEnabledAndLinesLedByProgramName)
{
    QByteArray written;
    modDebugOutput trace("tavro", [&](const QByteArray &b) { written += b; });

    int formatted = 0;
    // Counts its conversions to text, to prove that a disabled trace does not even format its
    // arguments.
    struct Counting
    {
        int *count;
        operator QString() const
        {
            ++*count;
            return QStringLiteral("x");
        }
    };
    trace.debugPrint("off");
    trace.debugPrintF("off %1", Counting{&formatted});
    EXPECT_TRUE(written.isEmpty());
    EXPECT_EQ(formatted, 0);

    trace.debugOutputEnabled = true;
    // No line end yet, so the next output continues this line without a second program name.
    trace.debugPrintF("open %1 ", "COM1");
    trace.debugPrintF("%1\\r\\nnext\\n", 42);
    // The plain form replaces neither the program name mark nor the escape.
    trace.debugPrint("%p raw\\n");
    EXPECT_EQ(written, "tavro: open COM1 42\r\ntavro: next\ntavro: %p raw\\n");
}
