#pragma once

#include <QString>

#include <functional>

class QWidget;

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

    // Shows a modal QMessageBox for the style and returns the pressed button's
    // code. An empty title shows the program's title. A box closed without a
    // button (Esc where there is no Cancel) reports the button Esc stands for.
    static int show(const QString &text, const QString &title, int style,
                    QWidget *parent = nullptr);

    // The default presenter: show() with the active window as parent.
    static Presenter defaultPresenter();
};
