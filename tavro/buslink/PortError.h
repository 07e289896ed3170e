#pragma once

#include <QString>

#include <exception>
#include <string>

// A failure of the port or socket layer, raised to the caller with the error
// number, the source (the name of the object that failed) and a description.
// The numbers are those of the serial and socket controls the program was
// designed around, so callers report both kinds alike: "Error <number>
// (<description>)".
class PortError : public std::exception
{
public:
    PortError(int number, QString source, QString description);

    int number() const { return m_number; }
    const QString &source() const { return m_source; }
    const QString &description() const { return m_description; }

    // "Error <number> (<description>": the start of every box text that
    // reports a port error; callers add the closing parenthesis and the rest.
    QString errorPart() const;

    const char *what() const noexcept override { return m_what.c_str(); }

    // Numbers raised by the serial port layer.
    static constexpr int InvalidPortNumber = 8002;
    static constexpr int PortAlreadyOpen = 8005;
    static constexpr int PortNotOpen = 8012;
    static constexpr int CouldNotSetBaudRate = 8015;
    static constexpr int ValidOnlyWhenOpen = 8018;
    static constexpr int ErrorReadingDevice = 8020;
    static constexpr int CouldNotReadState = 8021;
    static constexpr int InvalidPropertyValue = 380;
    // Numbers raised by the socket layer.
    static constexpr int AddressInUse = 10048;
    static constexpr int ConnectionReset = 10054;
    static constexpr int NotConnected = 10057;
    static constexpr int ConnectionRefused = 10061;
    static constexpr int HostNotFound = 11001;

private:
    int m_number;
    QString m_source;
    QString m_description;
    std::string m_what;
};
