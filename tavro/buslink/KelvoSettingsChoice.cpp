/*
 * Holds the choices of the bus settings dialog as text and a list index, checks them and stores
 * them on Ok. load() takes the starting values from the bus control and fills the rate list, so it
 * has to run before selectBaudRate(), which checks against that list. accept() writes the ini
 * entries first and then calls for a reload, so the new values are not set on the control directly
 * here.
 */
#include "KelvoSettingsChoice.h"

#include "CIniFile.h"
#include "DestinationMenu.h"
#include "MainConnection.h"
#include "MainWindowServices.h"
#include "ProgramTitle.h"
#include "modDebugOutput.h"

namespace {

const QString kLineRest = QStringLiteral(",n,8,1");
constexpr int kFirstStandardAddress = 0x21;
constexpr int kLastStandardAddress = 0x3F;

// Pads with a zero: 5 becomes "05" and 0x2A becomes "2A". A single digit would fail the length
// check of addressAcceptable().
QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

KelvoSettingsChoice::KelvoSettingsChoice(MainConnection &connection, CIniFile &ini,
                                         bool highBaudrates)
    : m_connection(connection)
    , m_ini(ini)
    , m_highBaudrates(highBaudrates)
{}

QString KelvoSettingsChoice::caption()
{
    return programTitle() + QStringLiteral(" : Kelvo Settings");
}

QString KelvoSettingsChoice::headerText()
{
    return QStringLiteral("Adjust baud rate and Kelvo addresses");
}

QString KelvoSettingsChoice::baudRateHelp()
{
    return modDebugOutput::formatMessageList(
        QStringLiteral("This is the baud rate that %p uses to communicate with the connected "
                       "device(s).\\r\\n\\nThis setting is valid if a serial port is selected for "
                       "Kelvo communication.\\r\\nIf you are using a TCP connection this setting "
                       "is ignored."),
        {});
}

QString KelvoSettingsChoice::addressHelp()
{
    return modDebugOutput::formatMessageList(
        QStringLiteral("Select a standard address from the dropdownlist of the box above or type "
                       "the proper address (hexadecimal) directly into the box.\\r\\nNote:\\r\\nDo "
                       "NOT use addresses >= \"F0\".\\r\\nDo NOT use addresses that end on \"0\" "
                       "like 10,20,30... !"),
        {});
}

QStringList KelvoSettingsChoice::standardAddresses()
{
    QStringList list;
    // 0x30 is the one value in this range whose low digit is 0, which addressAcceptable() refuses.
    for (int a = kFirstStandardAddress; a <= kLastStandardAddress; ++a)
        if (a != 0x30)
            list.append(twoDigits(a));
    return list;
}

bool KelvoSettingsChoice::addressAcceptable(const QString &text)
{
    if (text.size() < kAddressLength)
        return false;
    bool ok = false;
    const uint value = text.toUInt(&ok, 16);
    // "21" gives 0x21 with low digit 1 and passes; "30" leaves 0 and is refused, as is text that
    // does not parse as hexadecimal.
    return ok && (value & 0x0F) != 0;
}

void KelvoSettingsChoice::load()
{
    KelvoComm &dc = m_connection.dc();
    m_addressText.clear();
    // A value outside one byte leaves the box empty, so Ok stays disabled until an address is
    // entered.
    if (dc.txDST() >= 0 && dc.txDST() <= 255)
        m_addressText = twoDigits(dc.txDST());
    m_sourceText.clear();
    if (dc.txSRC() >= 0 && dc.txSRC() <= 255)
        m_sourceText = twoDigits(dc.txSRC());

    m_baudRates = {QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400"),
                   QStringLiteral("57600"), QStringLiteral("115200")};
    if (m_highBaudrates)
        m_baudRates.append(QStringLiteral("230400"));

    m_selectedBaud = -1;
    const QString settings = dc.settings();
    const qsizetype comma = settings.indexOf(QLatin1Char(','));
    // "19200,n,8,1" has its comma at 5 and selects index 1. A rate that is not in the list gives
    // -1, the same as no rate at all.
    if (comma >= 1)
        m_selectedBaud = static_cast<int>(m_baudRates.indexOf(settings.left(comma)));
}

void KelvoSettingsChoice::selectBaudRate(int index)
{
    // An index outside the list becomes -1, which keeps the lookup in accept() within bounds.
    m_selectedBaud = index >= 0 && index < m_baudRates.size() ? index : -1;
}

bool KelvoSettingsChoice::accept()
{
    if (!okEnabled())
        return false;
    m_ini.WriteNumber(DestinationMenu::kSection, QStringLiteral("dst"),
                      static_cast<qint32>(m_addressText.toUInt(nullptr, 16)));
    // With no rate selected the stored entry stays untouched, so a rate the list lacks survives an
    // Ok.
    if (m_selectedBaud >= 0)
        m_ini.WriteString(DestinationMenu::kSection, QStringLiteral("settings"),
                          m_baudRates[m_selectedBaud] + kLineRest);
    m_connection.hourglassOn(true);
    m_connection.loadKelvoSettings();
    const ConnectionType type = m_connection.state.connectionType;
    if (m_connection.state.connectionOpen && type != ConnectionTcp && type != ConnectionUdp)
        m_connection.ComReOpen();
    m_connection.hourglassOn(false);
    return true;
}
