#include "BusDevices.h"

#include "CommandSender.h"
#include "KelvoComm.h"

BusDevices::BusDevices(CommandSender &sender, ReaderCommands &commands)
    : m_sender(sender)
    , m_commands(commands)
    , configByte(sender)
    , polling(sender)
    , detection(DeviceDetection::Services{})
{
    setServices({});
}

BusDevices::~BusDevices()
{
    KelvoComm &control = m_sender.dc();
    control.TimerMsgCountStop();
    KelvoComm::Services bus = control.services();
    if (bus.numbering == &messages) {
        bus.numbering = nullptr;
        control.setServices(bus);
    }
}

KelvoComm &BusDevices::dc()
{
    return m_sender.dc();
}

void BusDevices::setServices(const Services &services)
{
    m_services = services;
    KelvoComm &control = m_sender.dc();
    ReaderState &state = m_sender.state();
    configByte.setServices({services.trace, services.clock});
    messages.setServices({&control, &m_sender, &state, &configByte, services.trace});
    detection.setServices({&control, &m_commands, services.cancel, services.clock, services.busy,
                           services.usb, &polling});
    recent.setPresenter(services.presenter);
    quickSearch.setServices({&control, &m_commands, &state, services.cancel, services.clock,
                             services.busy, services.usb, services.quickSearchHost});
    configReader.setServices({&m_sender, &m_commands, services.cancel, services.clock, services.usb,
                              services.presenter});
    KelvoComm::Services bus = control.services();
    bus.numbering = &messages;
    control.setServices(bus);
}

void BusDevices::loadSettings(const CIniFile &ini, bool highBaudrates, int baudrateChangeMode)
{
    applySettings(modMessages::readSettings(ini), highBaudrates, baudrateChangeMode);
}

void BusDevices::applySettings(const modMessages::Settings &messageSettings, bool highBaudrates,
                               int baudrateChangeMode)
{
    messages.setSettings(messageSettings);
    messages.resetMsgCounter();
    detection.setHighBaudrates(highBaudrates);
    configReader.setHighBaudrates(highBaudrates);
    configReader.BaudrateChangeMode = baudrateChangeMode & 0xFF;
}
