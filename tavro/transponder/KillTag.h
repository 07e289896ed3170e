#pragma once

#include <QByteArray>
#include <QString>

class CIniFile;
class CommandSender;
class WaitClock;

// Killing an EPC class 1 Gen 2 transponder: the kill settings, the request
// (one Kill record) and the short wait for its answer.
namespace modKillTag {

inline const QString Section = QStringLiteral("KillTag");
// The answer to a kill is awaited this long, without resends.
inline constexpr int ReplyWindowMs = 250;
inline constexpr int PasswordDigits = 8;
inline constexpr int SerialDigits = 24;

// The kill settings of the program run. The password is a secret: it is
// read from [KillTag] "PassWord" when one is stored there (there is no
// built-in one), never written back, traced or shown outside the kill
// window; a password typed there lives for the run only.
struct KillTagSettings
{
    bool killTagConfirm = true;
    bool killTagShowSuccess = false;
    bool killTagAutoRefresh = false;
    // Eight hexadecimal digits, or empty when none was ever given.
    QString killPassword;
    // 24 hexadecimal digits: the EPC of the transponder to kill.
    QString killSerial;
};

// "Confirm" (default 1), "ShowSuccess" and "AutoRefresh" (default 0), and
// "PassWord" cut to 8 characters or padded with "0" in front.
void loadKillTagSettings(const CIniFile &ini, KillTagSettings &settings);
// The three switches; the password key is left as it is.
void saveKillTagSettings(CIniFile &ini, const KillTagSettings &settings);

// The last 24 characters of 24 "0" followed by the serial text.
QString killSerialOf(const QString &serial);
// The four bytes the password entry shows: the text read as hexadecimal,
// the first 4 bytes kept or 00 bytes put in front.
QByteArray passwordBytes(const QString &password);
// The entry's bytes as the password text: two upper-case digits a byte.
QString passwordText(const QByteArray &bytes);

// The 20 data bytes of command 136: 10 0C, the serial, 06 04, the password.
QByteArray buildKillFrame(const KillTagSettings &settings);

// Sends the frame as command 136 and waits up to 250 ms for the reply side
// to accept the answer (tagFunctionsDone); the program's end stops the wait
// at once. True when the answer came in time.
bool sendKillAndWait(CommandSender &sender, const QByteArray &frame, const WaitClock *clock);

} // namespace modKillTag
