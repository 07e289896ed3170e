/*
 * Prepares and sends the kill request for one transponder and keeps the settings around it in the
 * INI file. buildKillFrame brings serial and password to fixed lengths and packs them into a
 * frame, which sendKillAndWait sends once before waiting on a flag that the reply side sets. The
 * password is read from the INI file but not saved with the other settings. passwordBytes and
 * passwordText convert between its text and its bytes.
 */
#include "KillTag.h"

#include "CIniFile.h"
#include "CommandSender.h"
#include "HexPairs.h"
#include "ReaderState.h"
#include "TagFunctionRequest.h"
#include "WaitUntil.h"

namespace modKillTag {
namespace {

const QString ConfirmKey = QStringLiteral("Confirm");
const QString ShowSuccessKey = QStringLiteral("ShowSuccess");
const QString AutoRefreshKey = QStringLiteral("AutoRefresh");
const QString PasswordKey = QStringLiteral("PassWord");

quint32 bigEndian32(const QByteArray &bytes)
{
    quint32 value = 0;
    for (char b : bytes)
        value = (value << 8) | quint8(b);
    return value;
}

} // namespace

void loadKillTagSettings(const CIniFile &ini, KillTagSettings &settings)
{
    // Any number other than 0 counts as on, which covers the -1 written by saveKillTagSettings.
    settings.killTagConfirm = ini.GetNumber(Section, ConfirmKey, 1) != 0;
    settings.killTagShowSuccess = ini.GetNumber(Section, ShowSuccessKey, 0) != 0;
    settings.killTagAutoRefresh = ini.GetNumber(Section, AutoRefreshKey, 0) != 0;
    const QString stored = ini.GetString(Section, PasswordKey, QString());
    // "12AB" becomes "000012AB". An empty entry stays empty, so that it can be told from a
    // password of zeros.
    settings.killPassword = stored.isEmpty()
                                ? QString()
                                : stored.left(PasswordDigits).rightJustified(PasswordDigits, u'0');
}

void saveKillTagSettings(CIniFile &ini, const KillTagSettings &settings)
{
    ini.WriteNumber(Section, ConfirmKey, settings.killTagConfirm ? -1 : 0);
    ini.WriteNumber(Section, ShowSuccessKey, settings.killTagShowSuccess ? -1 : 0);
    ini.WriteNumber(Section, AutoRefreshKey, settings.killTagAutoRefresh ? -1 : 0);
}

QString killSerialOf(const QString &serial)
{
    return (QString(SerialDigits, u'0') + serial).right(SerialDigits);
}

QByteArray passwordBytes(const QString &password)
{
    const QByteArray bytes = hexPairsToBytes(password);
    if (bytes.size() >= gen2::PasswordLength)
        return bytes.left(gen2::PasswordLength);
    // A short password is filled in front and keeps its value: "12AB" gives 00 00 12 AB.
    return QByteArray(gen2::PasswordLength - bytes.size(), '\0') + bytes;
}

QString passwordText(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex()).toUpper();
}

QByteArray buildKillFrame(const KillTagSettings &settings)
{
    // Padded and cut again because the password may have been set without loadKillTagSettings. An
    // empty one becomes eight zeros here, so the request carries the value 0.
    const QString digits = settings.killPassword.rightJustified(PasswordDigits, u'0');
    TagFunctionRequest request(hexPairsToBytes(killSerialOf(settings.killSerial)));
    request.kill(bigEndian32(hexPairsToBytes(digits.left(PasswordDigits))));
    return request.data();
}

bool sendKillAndWait(CommandSender &sender, const QByteArray &frame, const WaitClock *clock)
{
    ReaderState &state = sender.state();
    // Must come before sending: a flag left over from an earlier command would end the wait at
    // once and report success.
    state.flags.tagFunctionsDone = false;
    sender.sendBusCommandBytes(gen2::CmdTagFunctions, frame);
    waitUntil([&state] { return state.flags.tagFunctionsDone || state.appClosing; }, ReplyWindowMs,
              nullptr, clock);
    // The flag is returned, not the end of the wait, so closing the program without an answer
    // gives false.
    return state.flags.tagFunctionsDone;
}

} // namespace modKillTag
