/*
 * Builds the messages that write a configuration into a reader and passes them to the command
 * sender. For the plain register, the device type first fixes the byte count, then the sender's
 * bus mode chooses between binary data and hexadecimal text. The UHF image takes its length from
 * the current firmware layout instead.
 */
#include "ConfigSender.h"

#include "CZub.h"
#include "CommandSender.h"
#include "ConfigurationRegister.h"
#include "ReaderState.h"

int ConfigSender::configurationLength(qint32 deviceType, bool shortConfiguration)
{
    if (deviceType == LongRangeType)
        return LongRangeLength;
    return shortConfiguration ? ShortLength : StandardLength;
}

QByteArray ConfigSender::busData(const ConfigurationRegister &reg, int length)
{
    QByteArray data;
    data.append(char(ConfigArea));
    data.append(char(WriteOperation));
    // The standard 88 bytes end with the prog data (16 + 72), so register bytes 88 to 102 stay out
    // of the message.
    data += reg.bytes().left(length);
    return data;
}

QString ConfigSender::asciiCommand(const ConfigurationRegister &reg, int length)
{
    // The short configuration of 15 bytes gives 33 characters.
    return QStringLiteral("C00") + QString::fromLatin1(reg.bytes().left(length).toHex().toUpper());
}

void ConfigSender::sendConfiguration(CommandSender &sender, const ConfigurationRegister &reg,
                                     qint32 deviceType, bool shortConfiguration)
{
    const int length = configurationLength(deviceType, shortConfiguration);
    if (sender.state().busMode)
        sender.sendBusCommandBytes(ConfigCommand, busData(reg, length));
    else
        sender.sendAsciiCommand(asciiCommand(reg, length));
}

int ConfigSender::zubImageLength(qint32 firmwareVersion)
{
    return CZub::layoutLength(firmwareVersion);
}

QByteArray ConfigSender::zubBusData(const CZub &zub)
{
    QByteArray data;
    data.append(char(ConfigArea));
    data.append(char(WriteOperation));
    data += zub.image();
    return data;
}

bool ConfigSender::sendZubConfiguration(CommandSender &sender, const CZub &zub)
{
    return sender.sendBusCommandBytes(ConfigCommand, zubBusData(zub));
}
