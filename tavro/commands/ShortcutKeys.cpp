/*
 * Translates key numbers into KeyCommands calls and reports a consumed key by writing 0 through
 * the reference. Key-down events are matched in sequence, mostly on the exact shift value; typed
 * characters go through a switch that is reached only with an open reader connection. Esc takes
 * part in both: its key-down is counted, and its character switches the soft trigger off. That
 * count and the time of the last press are the only state kept between calls.
 */
#include "ShortcutKeys.h"

#include "KeyCommands.h"
#include "modTestFunktion.h"

ShortcutKeys::ShortcutKeys(KeyCommands &commands, std::function<qint64()> clockMs)
    : m_commands(commands)
    , m_clockMs(std::move(clockMs))
{}

// Presses at 0, 400, 800, 1200 and 1600 ms reach five and close the connection, although the whole
// run exceeds 500 ms. A gap of exactly 500 ms starts again at 1.
void ShortcutKeys::countEsc()
{
    const qint64 now = m_clockMs();
    // A monotonic clock: a run of presses across midnight still counts.
    if (m_escSeen && m_lastEscMs + EscWindowMs > now)
        ++m_escCount;
    else
        m_escCount = 1;
    m_lastEscMs = now;
    m_escSeen = true;
    if (m_escCount >= EscPressesToClose) {
        // Reset even when no connection is open, so the next press begins a new run.
        m_escCount = 0;
        // The command is a toggle, so it is called only while the connection is open.
        if (m_commands.connectionOpen())
            m_commands.toggleComPort();
    }
}

void ShortcutKeys::handleShortcutKey(qint16 &keyCode, qint16 shift)
{
    const qint16 key = keyCode;
    // Only the sums 3 and 5 match; all three modifiers together (7) do not.
    const bool shiftCtrlOrShiftAlt =
        shift == (ShiftMask | CtrlMask) || shift == (ShiftMask | AltMask);
    auto consume = [&keyCode] { keyCode = 0; };

    if (key == KeyApps) {
        consume();
        m_commands.popUpExtras();
        return;
    }
    if (key == KeyEscape)
        countEsc(); // not consumed: the key-press handler still sees it
    // F1 goes on only when the test hook answers true (it always does).
    if (key == KeyF1 && modTestFunktion::testFunction()) {
        // Here just the Shift bit is tested, so Shift+Ctrl+F1 opens the help file too, and Ctrl+F1
        // shows the About box.
        consume();
        if (shift & ShiftMask)
            m_commands.openHelpFile();
        else
            m_commands.showAbout();
        return;
    }
    if (key == 'L' && shift == AltMask) {
        consume();
        m_commands.toggleAutoLog();
        return;
    }
    if (key == KeyF7 && shift == 0) {
        consume();
        m_commands.clearWindows();
        return;
    }
    if (key == KeyF7 && shift == AltMask) {
        consume();
        // Cancelling the dialog leaves the windows as they are, but the key is already consumed.
        if (m_commands.selectExistingLogFile())
            m_commands.clearWindows();
        return;
    }
    if (key == KeyF7 && shift == CtrlMask) {
        consume();
        if (m_commands.createNewLogFile())
            m_commands.clearWindows();
        return;
    }
    if (key == 'Y' && shift == CtrlMask) {
        consume();
        m_commands.repeatLastCommand();
        return;
    }
    if (key == 'L' && shift == CtrlMask) {
        consume();
        m_commands.writeDataWindowToLog();
        return;
    }
    if (key == 'I' && shiftCtrlOrShiftAlt) {
        consume();
        m_commands.editIniFile();
        return;
    }
    if (key == 'L' && shiftCtrlOrShiftAlt) {
        consume();
        m_commands.launchAutoLogFile();
        return;
    }
    if (key == 'S' && shiftCtrlOrShiftAlt) {
        consume();
        m_commands.toggleSound();
        return;
    }
}

void ShortcutKeys::handleCommandKey(qint16 &keyAscii)
{
    // Without an open reader connection a text field that forwards its
    // keys still receives them.
    if (!m_commands.readerConnectionOpen())
        return;
    qint16 ch = keyAscii;
    // Folds "l" (108) to "L" (76) in the local copy only, so a key that matches no case passes on
    // in its original case.
    if (ch >= 'a' && ch <= 'z')
        ch = qint16(ch - 'a' + 'A');
    const bool bus = m_commands.busMode();
    switch (ch) {
    case '+':
    case ' ':
        m_commands.softTriggerOn();
        break;
    case '-':
    case KeyEscape:
        m_commands.softTriggerOff();
        break;
    case 'D':
        m_commands.requestReaderStatus();
        break;
    case 'H':
        m_commands.requestFreeChannels();
        break;
    case 'G':
        m_commands.readConfiguration();
        break;
    case 'L':
    case 'N':
    case 'M':
        // Bus mode has no such read commands: consumed without effect.
        if (!bus)
            m_commands.openReadWindowModal(ch == 'L' ? 0 : ch == 'N' ? 1 : 2);
        break;
    case 'I':
        m_commands.requestInventory();
        break;
    case 'V':
        m_commands.requestVersion();
        break;
    case 'W':
        m_commands.openWriteWindowModal();
        break;
    case 'R':
        if (m_commands.routerPanelShown())
            m_commands.toggleRouting();
        break;
    case 'A':
        if (m_commands.routerPanelShown() && m_commands.routerAddressListEnabled())
            m_commands.focusRouterAddressList();
        break;
    default:
        return; // passes on unchanged
    }
    // Reached from every case but the default, so "R" is consumed even while the routing panel is
    // hidden.
    keyAscii = 0;
}

// With length 4, "AB" becomes "AB00" and "ABCDE" becomes "ABCD"; a length of 0 or less gives an
// empty string.
QString ShortcutKeys::padRightZeros(const QString &text, qint16 length)
{
    if (length <= 0)
        return QString();
    if (text.size() >= length)
        return text.left(length);
    return text + QString(length - text.size(), u'0');
}
