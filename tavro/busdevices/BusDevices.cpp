/*
 * Ties the parts that work with the bus devices to the one bus control they share, which is
 * reached through the command sender. setServices hands the parts their pointers and plugs the
 * message numbering into the bus control; the destructor takes it out again. Settings reach the
 * parts through applySettings, either from an ini file or from values already read.
 */
#include "BusDevices.h"

#include "CommandSender.h"
#include "KelvoComm.h"

BusDevices::BusDevices(CommandSender &sender, ReaderCommands &commands,
                       ConfigByteRequest &configByte)
    : m_sender(sender)
    , m_commands(commands)
    , m_configByte(configByte)
    , polling(sender)
    , detection(DeviceDetection::Services{})
{
    // Connects the parts to the bus control, sender and state at once; the optional services stay
    // at their defaults until setServices is called again with real ones.
    setServices({});
}

BusDevices::~BusDevices()
{
    KelvoComm &control = m_sender.dc();
    control.TimerMsgCountStop();
    KelvoComm::Services bus = control.services();
    // Only this object's own numbering is unplugged; another one plugged in since then stays.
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
    messages.setServices({.dc = &control,
                          .sender = &m_sender,
                          .state = &state,
                          .config = &m_configByte,
                          .trace = services.trace});
    detection.setServices({.dc = &control,
                           .commands = &m_commands,
                           .cancel = services.cancel,
                           .clock = services.clock,
                           .busy = services.detectionBusy,
                           .usb = services.usb,
                           .polling = &polling});
    recent.setPresenter(services.presenter);
    quickSearch.setServices({.dc = &control,
                             .commands = &m_commands,
                             .state = &state,
                             .cancel = services.cancel,
                             .clock = services.clock,
                             .busy = services.quickSearchBusy,
                             .usb = services.usb,
                             .host = services.quickSearchHost});
    configReader.setServices({.sender = &m_sender,
                              .commands = &m_commands,
                              .cancel = services.cancel,
                              .clock = services.clock,
                              .usb = services.usb,
                              .presenter = services.presenter});
    // The bus control's services are read, changed in one field and written back, so that its
    // other services stay as they were.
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
    // Only the low byte is kept: 0x102 becomes 2.
    configReader.BaudrateChangeMode = baudrateChangeMode & 0xFF;
}

void BusDevices::setMaxPendingMessages(int count)
{
    // Packs the count like a configuration reply, index byte then value, so that it takes the same
    // way as a real one: 8 becomes [BurstLengthIndex, 8].
    takeBurstLength(QByteArray{char(modMessages::BurstLengthIndex), char(quint8(count))});
}
