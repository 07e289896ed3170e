/*
 * Forwards the reader side's calls to the one register image and to whichever view is attached.
 */
#include "modZub.h"

#include "CParameterFile.h"
#include "ConfigSender.h"

modZub::modZub(const ReaderIdentity &identity, CommandSender &sender)
    : m_zub(identity)
    , m_sender(sender)
{}

void modZub::showZubSettings()
{
    m_view->showKonfigurationsRegister();
    m_view->showAndRaise();
}

void modZub::setUhfConfigDevice(qint32 deviceType, qint32 firmwareVersion)
{
    m_zub.setDeviceType(deviceType);
    m_zub.setFirmwareVersion(firmwareVersion);
}

bool modZub::sendZubConfiguration()
{
    return ConfigSender::sendZubConfiguration(m_sender, m_zub);
}

void modZub::initZubParameterFile(CParameterFile &file)
{
    file.wrFileType = ParameterFileType;
    file.wrFileTypeDescription = QLatin1String(ParameterFileTypeDescription);
}
