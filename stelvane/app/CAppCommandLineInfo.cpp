#include "CAppCommandLineInfo.h"

#include "AddressStrings.h"

namespace {

struct HelpLine
{
    const char *example;
    const char *description;
};

constexpr HelpLine kHelpLines[] = {
    {"-?", "print this screen"},
    {"-c192.168.0.1", "use numeric TCP adress"},
    {"-c2", "select the initial port COM2"},
    {"-cmyhost:10001", "use symbolic TCP address"},
    {"-b9600", "select the initial baud rate to use"},
    {"-a3F", "define the Kelvo address to use"},
    {"-xbd", "activate extended baud rate (above 115kBd)"},
    {"-L:logfile.log", "write a logfile "},
    {"-SR", "rewrite same version without confirmation"},
    {"-SB", "use higher baud rate for the update"},
    {"-SN", "ignore serial number (multiple used SN on the bus)"},
    {"-v", "produce verbose output"},
    {"-delay:100", "set delay for 'port open' to 100ms (max. 1000ms)"},
    {"-autoinc", "PC uses for every command a new Kelvo address"},
    {"-autostart", "directly show device configuration without user activity"},
    {"-hidetree", "hides the COM port tree view on the left"},
    {"-zuxmode", "activate special mode to access readers from the tarnell ZUx family"},
    {"-holdopen", "interface is not closed between steps of operation but stays open"},
    {"-BATCHMODE", "automated operation with reduced user interaction"},
};

} // namespace

// The traffic log of a bare -L, in the working folder.
QString CAppCommandLineInfo::defaultLogFile()
{
    return QStringLiteral("./kelvolog.txt");
}

QString CAppCommandLineInfo::GetHelpText() const
{
    QString text =
        QStringLiteral("\n\ncommand line:\t\n  Stelvane [-options] filename\n\nOptions:\n");
    for (const HelpLine &line : kHelpLines) {
        text += QLatin1Char('\t') + QLatin1String(line.example) + QLatin1Char('\t') +
                QLatin1String(line.description) + QLatin1Char('\n');
    }
    text += QStringLiteral("\t\n");
    return text;
}

bool CAppCommandLineInfo::ParseAppOption()
{
    QString text;
    quint32 number = 0;
    if (matchNumber("delay", &number)) {
        if (number < PortDelayLimitMs)
            m_nPortDelay = number;
        return true;
    }
    if (isFlag("autoinc")) {
        m_bAutoIncrement = true;
        return true;
    }
    if (isFlag("XBD")) {
        m_bExtendedBaud = true;
        return true;
    }
    if (isFlag("SB")) {
        m_nUpdateBaud = FlagUpdateBaud;
        return true;
    }
    if (matchNumber("SB", &number)) {
        m_nUpdateBaud = number;
        return true;
    }
    if (isFlag("SR")) {
        m_bRewriteSame = true;
        return true;
    }
    if (isFlag("SN")) {
        m_bIgnoreSerial = true;
        return true;
    }
    if (isFlag("BATCHMODE")) {
        m_bBatchMode = true;
        return true;
    }
    if (matchText("COMPILER", &text)) {
        if (m_inUntrustedFile)
            return true; // refused: it would run a program
        m_strCompiler = text;
        m_bCompilerSet = true;
        return true;
    }
    if (isFlag("autostart")) {
        m_bAutoStart = true;
        return true;
    }
    if (isFlag("hidetree")) {
        m_bHideTree = true;
        return true;
    }
    if (isFlag("zuxmode")) {
        m_bZuxMode = true;
        return true;
    }
    if (isFlag("holdopen")) {
        m_bHoldOpen = true;
        return true;
    }
    if (matchText("c", &text)) {
        // Without its text (or with blanks alone) the option names nothing:
        // the help, as for an option without its number.
        if (text.trimmed().isEmpty())
            return false;
        ParsePortOption(text);
        return true;
    }
    if (matchNumber("b", &number)) {
        if (number < MinBaudRate || number > MaxBaudRate)
            return false;
        m_nBaudRate = number;
        return true;
    }
    if (matchHexNumber("a", &number) && number <= MaxBusAddress) {
        m_nBusAddress = quint8(number);
        return true;
    }
    if (isFlag("L")) {
        if (!m_inUntrustedFile) // refused there: it writes a file
            m_strLogFile = defaultLogFile();
        return true;
    }
    if (matchText("L", &text)) {
        if (!m_inUntrustedFile)
            m_strLogFile = text;
        return true;
    }
    if (matchText("PW", &text)) {
        m_strServicePassword = text;
        return true;
    }
    if (matchText("SS", &text)) {
        m_strServiceSelector = text;
        return true;
    }
    return false;
}

// A number 1..128 names a COM port; anything else (host and port, numeric
// address, "USBDLL", a device address string such as 3F@COM2) is kept as it
// stands. An "@" after the first character names a device: start at once.
// A text that names no connection is also kept as refused: the connection
// would not take it and fall back to the stored port, which nobody named.
// A device address with nothing behind it names the stored port on purpose.
// Blanks round the text are dropped (a pasted address): "7 " is COM7 as " 7"
// is; a blank inside it is kept, and makes it no address.
void CAppCommandLineInfo::ParsePortOption(const QString &value)
{
    const QString text = value.trimmed();
    quint32 number = 0;
    if (readUnsigned(text, 10, &number) && number >= 1 && number <= MaxComPortNumber)
        m_strPort = QStringLiteral("COM%1").arg(number);
    else
        m_strPort = text;
    if (m_strPort.indexOf(QLatin1Char('@'), 1) >= 1)
        m_bAutoStart = true;
    m_refusedPort =
        addressstrings::NamesConnection(m_strPort) || addressstrings::NamesStoredPort(m_strPort)
            ? QString()
            : m_strPort;
}
