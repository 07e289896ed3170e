#pragma once

// The type of a message box as the application's callers give it: the
// buttons in the low nibble, the icon in the next, the default button in the
// third, plus flags; and the answers a box gives (the button pressed).
namespace msgbox {

// Buttons.
inline constexpr int Ok = 0x0;
inline constexpr int OkCancel = 0x1;
inline constexpr int AbortRetryIgnore = 0x2;
inline constexpr int YesNoCancel = 0x3;
inline constexpr int YesNo = 0x4;
inline constexpr int RetryCancel = 0x5;
inline constexpr int ButtonsMask = 0xF;

// Icons.
inline constexpr int IconError = 0x10;
inline constexpr int IconQuestion = 0x20;
inline constexpr int IconWarning = 0x30;
inline constexpr int IconInformation = 0x40;
inline constexpr int IconMask = 0xF0;

// The default button: the first unless one of these.
inline constexpr int DefaultButton2 = 0x100;
inline constexpr int DefaultButton3 = 0x200;
inline constexpr int DefaultMask = 0xF00;

// Stays above every other window.
inline constexpr int TopMost = 0x40000;

// Answers.
inline constexpr int AnswerOk = 1;
inline constexpr int AnswerCancel = 2;
inline constexpr int AnswerAbort = 3;
inline constexpr int AnswerRetry = 4;
inline constexpr int AnswerIgnore = 5;
inline constexpr int AnswerYes = 6;
inline constexpr int AnswerNo = 7;

// The answers of a type's buttons, left to right (up to three; 0 ends), and
// the index of its default button.
struct Layout
{
    int answers[3] = {AnswerOk, 0, 0};
    int count = 1;
    int defaultIndex = 0;
};

constexpr Layout layoutOf(int type)
{
    Layout l;
    switch (type & ButtonsMask) {
    case OkCancel:
        l = {{AnswerOk, AnswerCancel, 0}, 2, 0};
        break;
    case AbortRetryIgnore:
        l = {{AnswerAbort, AnswerRetry, AnswerIgnore}, 3, 0};
        break;
    case YesNoCancel:
        l = {{AnswerYes, AnswerNo, AnswerCancel}, 3, 0};
        break;
    case YesNo:
        l = {{AnswerYes, AnswerNo, 0}, 2, 0};
        break;
    case RetryCancel:
        l = {{AnswerRetry, AnswerCancel, 0}, 2, 0};
        break;
    default:
        break;
    }
    const int wanted = (type & DefaultMask) == DefaultButton3   ? 2
                       : (type & DefaultMask) == DefaultButton2 ? 1
                                                                : 0;
    l.defaultIndex = wanted < l.count ? wanted : 0;
    return l;
}

} // namespace msgbox
