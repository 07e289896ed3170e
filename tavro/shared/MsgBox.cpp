/*
 * Decodes a message box style into button codes, and answers boxes without a window by printing
 * them to stderr and returning the default button's code.
 */
#include "MsgBox.h"

#include "ProgramTitle.h"

#include <cstdio>

std::vector<int> MsgBox::buttonCodes(int style)
{
    switch (style & 0xF) {
    case OkCancel:
        return {Ok, Cancel};
    case AbortRetryIgnore:
        return {Abort, Retry, Ignore};
    case YesNoCancel:
        return {Yes, No, Cancel};
    case YesNo:
        return {Yes, No};
    case RetryCancel:
        return {Retry, Cancel};
    default:
        return {Ok};
    }
}

int MsgBox::defaultButtonCode(int style)
{
    const std::vector<int> codes = buttonCodes(style);
    std::size_t index = 0;
    // A style of 260 (YesNo with DefaultButton2) gives the codes 6 and 7 and index 1, so the
    // result is 7, No.
    if (style & DefaultButton3)
        index = 2;
    else if (style & DefaultButton2)
        index = 1;
    // DefaultButton3 on a box of two buttons points past the end and falls back to the first one.
    return index < codes.size() ? codes[index] : codes.front();
}

MsgBox::Presenter MsgBox::defaultPresenter()
{
    return [](const QString &text, const QString &title, int style) {
        QString line = text;
        line.replace(QStringLiteral("\r\n"), QStringLiteral(" | "));
        std::fprintf(stderr, "%s: message box %s: %s\n", qUtf8Printable(programTitle()),
                     qUtf8Printable(title.isEmpty() ? programTitle() : title),
                     qUtf8Printable(line));
        return defaultButtonCode(style);
    };
}
