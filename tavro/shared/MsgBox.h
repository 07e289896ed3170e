#pragma once

#include <QString>

#include <functional>
#include <vector>

// Message boxes in the numbering the program's messages were written in: a
// style made of a button set, an icon and a default button, and the code of
// the button the operator pressed. Objects that show boxes hold a Presenter
// (MsgBox::show unless a test hands them another), so tests never see a
// modal box.
class MsgBox
{
public:
    // Button sets (low four bits of the style).
    static constexpr int OkOnly = 0;
    static constexpr int OkCancel = 1;
    static constexpr int AbortRetryIgnore = 2;
    static constexpr int YesNoCancel = 3;
    static constexpr int YesNo = 4;
    static constexpr int RetryCancel = 5;
    // Icons.
    static constexpr int Critical = 16;
    static constexpr int Question = 32;
    static constexpr int Exclamation = 48;
    static constexpr int Information = 64;
    // Default button (first unless one of these is given).
    static constexpr int DefaultButton2 = 256;
    static constexpr int DefaultButton3 = 512;

    // Codes of the pressed button.
    static constexpr int Ok = 1;
    static constexpr int Cancel = 2;
    static constexpr int Abort = 3;
    static constexpr int Retry = 4;
    static constexpr int Ignore = 5;
    static constexpr int Yes = 6;
    static constexpr int No = 7;

    using Presenter = std::function<int(const QString &text, const QString &title, int style)>;

    // The codes of the style's buttons in the order the box shows them.
    static std::vector<int> buttonCodes(int style);
    // The code of the style's default button.
    static int defaultButtonCode(int style);

    // The default presenter of the headless core: it writes the box to
    // stderr as a trace line ("<program>: message box <title>: <text>") and
    // answers with the default button, so a library used without windows
    // never opens one. Programs with windows hand their objects the presenter
    // of tavro/shared/widgets (MsgBoxWidgets::presenter()), which shows a
    // modal box.
    static Presenter defaultPresenter();
};
