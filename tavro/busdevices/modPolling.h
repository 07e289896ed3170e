#pragma once

#include <QString>
#include <QtGlobal>

class CommandSender;

// Baud codes (a bus baud rate divided by 9600) and the single poll.
namespace modPolling {

inline constexpr int CmdPolling = 11;
// The destination stands for "the current destination" in pollAddress.
inline constexpr int CurrentDestination = -1;
inline constexpr int DefaultRate = 9600;
inline constexpr int BaudUnit = 9600;

// "19200" for 2, ..., "230400" for 24; every other code (1 and 0 included)
// "9600".
QString baudText(int baudCode);
qint32 baudRate(int baudCode);
// The settings text of a baud code: the rate followed by ",n,8,1".
QString settingsText(int baudCode);
QString settingsTextForRate(const QString &rate);

// One poll (command 11 without data) to the address, or to the current
// destination for CurrentDestination; txDST is kept. It does not wait.
void pollAddress(CommandSender &sender, int address);

// A bus address as the lists show it: at least two upper-case hex digits.
QString addressText(int address);
// The addresses the scan and slot lists offer: 1 to 255 without those whose
// low four bits are 0.
bool isListedAddress(int address);

} // namespace modPolling
