/*
 * Explains a failed reader operation to the operator in a message box. The texts are put together
 * here and nearly all go through showErrorLines, which lays them out and hands them to the message
 * window with a warning sound; the card type error goes to the presenter instead. showReaderError
 * chooses its box from the shared reader state, first by whether a reply was seen and then by the
 * last error code. The state is only read here, so it must be up to date before the call.
 */
#include "ModFehlerAnzeigen.h"

#include "ReaderErrors.h"
#include "ReaderMessageWindow.h"
#include "ReaderState.h"

namespace {

const QString CrLf = QStringLiteral("\r\n");

QString q(const char *text)
{
    // Reads the bytes as Latin-1, so a text passed here must not hold UTF-8 characters beyond
    // ASCII; they would come out as several wrong ones.
    return QString::fromLatin1(text);
}

} // namespace

// The state is kept by reference and read anew at each call, so it must outlive this object. The
// window may still be null here and be set later.
ModFehlerAnzeigen::ModFehlerAnzeigen(const ReaderState &state, ReaderMessageWindow *window,
                                     MsgBox::Presenter presenter)
    : m_state(state)
    , m_window(window)
    , m_presenter(std::move(presenter))
{}

void ModFehlerAnzeigen::showErrorLines(const QString &title, const QStringList &lines)
{
    // Without a window the box is dropped silently, and its sound with it.
    if (!m_window)
        return;
    m_window->resetCursor();
    // value(0) yields an empty text for an empty list, where at(0) would be out of range.
    QString text = lines.value(0) + CrLf + CrLf;
    // The lines a, b, c come out as a, an empty line, b, c and a closing empty line.
    for (qsizetype i = 1; i < lines.size(); ++i)
        text += lines.at(i) + CrLf;
    text += CrLf;
    m_window->playSystemSound(QStringLiteral("SystemHand"));
    m_window->showMessage(QStringLiteral("Tavro: ") + title, text);
}

void ModFehlerAnzeigen::showCommunicationTimeout()
{
    showErrorLines(q("communication timeout"),
                   {q("We did not receive any answer from the device."), q("Device connected ? "),
                    q("Communication settings ok ?")});
}

// Goes from the general to the special: no reply at all, then the codes explained in either mode,
// then those explained only when `detailed` is set, and last the box for an unknown error.
void ModFehlerAnzeigen::showReaderError(const QString &context, bool detailed)
{
    // Must come before the code is looked at: without a reply there is no error code that belongs
    // to this operation.
    if (!m_state.replyActivity.replySeen) {
        showCommunicationTimeout();
        return;
    }
    const int code = m_state.lastReaderError;
    using namespace ReaderErrors;
    switch (code) {
    case BadCommand:
        showErrorLines(q("message bad command"),
                       {q("We received the message \"bad command\"."),
                        q("The reason for this error is that the requested operation is not "
                          "supported by this device"),
                        q("(rsp. in this version of the device)")});
        return;
    // The whole message is one list entry with its own line breaks, because showErrorLines would
    // put the empty line only after the first entry.
    case ReadFailure:
        showErrorLines(q("message read failure"),
                       {q("We received the message \"read failure\".") + CrLf + CrLf +
                        q("Transponder serial number correct ? ") + CrLf +
                        q("Transponder in antenna field ? ")});
        return;
    case WriteFailed:
        showErrorLines(q("message write failed"),
                       {q("We received the message \"write failed\".") + CrLf + CrLf +
                        q("Transponder password protected ? ")});
        return;
    // This box does not need the message window, so it can appear while m_window is null. It
    // returns even without a presenter, so the code never ends up in the unknown error box.
    case ErrorCardType:
        if (m_presenter)
            m_presenter(q("We received an \"error card type\".") + CrLf + CrLf +
                            q("The reason for this error is that the device is not configured "
                              "for this transponder type.   ") +
                            CrLf + q("Please check the device configuration."),
                        q("Tavro : error card type") + QString(100, QLatin1Char(' ')),
                        MsgBox::OkOnly | MsgBox::Exclamation);
        return;
    default:
        break;
    }
    // When `detailed` is false, the codes below are not explained but reach the unknown error box
    // with their number.
    if (detailed) {
        switch (code) {
        case InvalidAddress:
            showErrorLines(q("message invalid address"),
                           {q("We received the message \"invalid address\"."),
                            q("The reason for this error is that an addressed block does not "
                              "exist in the selected transponder."),
                            QString()});
            return;
        case WrongSerialNumber:
            showErrorLines(q("message wrong serialnumber"),
                           {q("We received the message \"wrong serialnumber\"."),
                            q("The reason for this error is that the serial number we sent does "
                              "not match the serial number of the card in field.")});
            return;
        // As the first entry, the caller's context stands alone above the empty line and the
        // explanation follows below it.
        case AuthenticationRequired:
            showErrorLines(q("message authentication required"),
                           {context, q("We received the message \"authentication required\"."),
                            q("The reason for this error is that the keys in the card do not "
                              "match the keys in the reader.")});
            return;
        case OpenCardFailed:
            showErrorLines(q("error 31 received"), {q("open card failed"), QString()});
            return;
        case NoTransponder:
            showErrorLines(q("error 80 received"), {q("no card ?"), QString()});
            return;
        default:
            break;
        }
    }
    // The cast to 16 bits limits the number to four hexadecimal digits: 128 shows as 80, and -1 as
    // FFFF instead of eight digits.
    showErrorLines(q("unknown error received"),
                   {q("we received an unknown error"),
                    q("ERRORCODE: ") + QString::number(quint16(code), 16).toUpper()});
}

void ModFehlerAnzeigen::showNetworkError(const QString &errorText)
{
    showErrorLines(q("CONNECTION ERROR"),
                   {q("The follwing network error occured :") + CrLf + CrLf + errorText});
}

void ModFehlerAnzeigen::showPowerSweepError()
{
    showErrorLines(q("power sweep test error"),
                   {q("We did not receive test messages from the reader.") + CrLf + CrLf + CrLf +
                    q("Make sure that \"power sweep\" is activated in the configuration of the "
                      "reader.")});
}

// The version is shown as given with the suffix added, so "2.10" reads "2.10 or later"; nothing is
// compared here.
void ModFehlerAnzeigen::showFirmwareRequired(const QString &version)
{
    showErrorLines(q("firmware version mismatch"),
                   {q("The requested feature requires firmware"), version + q(" or later")});
}

void ModFehlerAnzeigen::showNoPortSelected()
{
    showErrorLines(q("no communications port selected"),
                   {q("The requested feature requires an active communications port"), QString(),
                    q("Please select the port where your device is connected from the \"Port\" "
                      "menu.")});
}

// Has the title of showCommunicationTimeout but also asks about the power and the selected port.
void ModFehlerAnzeigen::showNoAnswer()
{
    showErrorLines(q("communication timeout"),
                   {q("We did not receive any answer from the device."), q("Device connected ? "),
                    q("Device powered on ?"), q("Correct communications port selected ?")});
}

void ModFehlerAnzeigen::showQuickDetectError()
{
    // Needs its own null check, since the one in showErrorLines comes only after this call.
    if (m_window)
        m_window->activateMainWindow();
    showErrorLines(q("quick detection error"),
                   {q("Quick detect does not work if more than one device is connected."),
                    q("To identify more than one device please open the Kelvo window") + CrLf +
                        q("via \"View->Kelvo Polling\" from the menu."),
                    q("In the Kelvo window click [Detect Devices] to search for connected "
                      "devices.")});
}
