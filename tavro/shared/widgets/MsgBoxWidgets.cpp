/*
 * Turns a numeric message box style into a modal QMessageBox and the pressed button back into a
 * numeric code. One table per style supplies the buttons to show, the position of the default
 * button and the code to return, so the order of its rows matters. The caller is held in exec()
 * until the box closes.
 */
#include "MsgBoxWidgets.h"

#include "ProgramTitle.h"

#include <QApplication>
#include <QMessageBox>

#include <utility>
#include <vector>

namespace {

struct ButtonCode
{
    QMessageBox::StandardButton button;
    int code;
};

std::vector<ButtonCode> buttonsOf(int style)
{
    // The low four bits choose the button set; a value without a case gets a lone OK, so the table
    // is never empty.
    switch (style & 0xF) {
    case MsgBox::OkCancel:
        return {{QMessageBox::Ok, MsgBox::Ok}, {QMessageBox::Cancel, MsgBox::Cancel}};
    case MsgBox::AbortRetryIgnore:
        return {{QMessageBox::Abort, MsgBox::Abort},
                {QMessageBox::Retry, MsgBox::Retry},
                {QMessageBox::Ignore, MsgBox::Ignore}};
    case MsgBox::YesNoCancel:
        return {{QMessageBox::Yes, MsgBox::Yes},
                {QMessageBox::No, MsgBox::No},
                {QMessageBox::Cancel, MsgBox::Cancel}};
    case MsgBox::YesNo:
        return {{QMessageBox::Yes, MsgBox::Yes}, {QMessageBox::No, MsgBox::No}};
    case MsgBox::RetryCancel:
        return {{QMessageBox::Retry, MsgBox::Retry}, {QMessageBox::Cancel, MsgBox::Cancel}};
    default:
        return {{QMessageBox::Ok, MsgBox::Ok}};
    }
}

QMessageBox::Icon iconOf(int style)
{
    // The icon has its own bits, independent of the button set, and an unlisted value shows none.
    switch (style & 0x70) {
    case MsgBox::Critical:
        return QMessageBox::Critical;
    case MsgBox::Question:
        return QMessageBox::Question;
    case MsgBox::Exclamation:
        return QMessageBox::Warning;
    case MsgBox::Information:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

namespace MsgBoxWidgets {

int show(const QString &text, const QString &title, int style, QWidget *parent)
{
    // Messages are built with CR LF line breaks; the box wants bare LF.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(iconOf(style), title.isEmpty() ? programTitle() : title, shown,
                    QMessageBox::NoButton, parent);
    // Texts may carry data from devices and files; never read them as markup.
    box.setTextFormat(Qt::PlainText);
    const std::vector<ButtonCode> buttons = buttonsOf(style);
    QMessageBox::StandardButtons set;
    for (const ButtonCode &b : buttons)
        set |= b.button;
    box.setStandardButtons(set);
    std::size_t defaultIndex = 0;
    // If both default-button tests hold, the third button wins.
    if (style & MsgBox::DefaultButton3)
        defaultIndex = 2;
    else if (style & MsgBox::DefaultButton2)
        defaultIndex = 1;
    // A default beyond the set is ignored: the third button with YesNo gives index 2 against a
    // size of 2, and Qt picks the default itself.
    if (defaultIndex < buttons.size())
        box.setDefaultButton(buttons[defaultIndex].button);

    const int pressed = box.exec();
    for (const ButtonCode &b : buttons) {
        if (pressed == b.button)
            return b.code;
    }
    // Closed without a button: Esc maps to Cancel where there is one, else to
    // the only button.
    for (const ButtonCode &b : buttons) {
        if (b.code == MsgBox::Cancel)
            return MsgBox::Cancel;
    }
    return buttons.front().code;
}

MsgBox::Presenter presenter()
{
    return [](const QString &text, const QString &title, int style) {
        // The active window is looked up at each call, so the box belongs to whichever window is
        // active then, or has no parent when there is none.
        return show(text, title, style, QApplication::activeWindow());
    };
}

} // namespace MsgBoxWidgets
