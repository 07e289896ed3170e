#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class CZub;
class CommandSender;
class ConfigurationRegister;

// Writing a configuration into the reader: bus command 9 with area 2 and the
// write operation followed by the register bytes, or the ASCII command "C00"
// with the bytes in hexadecimal. Nothing waits here: the reply side handles
// the acknowledgement.
namespace ConfigSender {
constexpr int ConfigCommand = 9;
constexpr quint8 ConfigArea = 0x02;
constexpr quint8 WriteOperation = 0x38;
constexpr int LongRangeLength = 103;
constexpr int ShortLength = 15;
constexpr int StandardLength = 88;
constexpr qint32 LongRangeType = 0x2026;

// How many register bytes go to the reader: the long-range reader always
// gets all of them, others 15 with the short configuration, else 88.
int configurationLength(qint32 deviceType, bool shortConfiguration);
// The bus message data: 02 38 and the first `length` bytes.
QByteArray busData(const ConfigurationRegister &reg, int length);
// "C00" and two upper-case hexadecimal digits per byte.
QString asciiCommand(const ConfigurationRegister &reg, int length);

void sendConfiguration(CommandSender &sender, const ConfigurationRegister &reg, qint32 deviceType,
                       bool shortConfiguration);

// The UHF register images by firmware layout: the image of the reader's
// layout goes whole, as it stands (bus only; there is no ASCII form).
int zubImageLength(qint32 firmwareVersion);
QByteArray zubBusData(const CZub &zub);
bool sendZubConfiguration(CommandSender &sender, const CZub &zub);
} // namespace ConfigSender
