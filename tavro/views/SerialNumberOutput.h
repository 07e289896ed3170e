#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

class DataWindowModel;
class SoundEvents;
class modBigCounter;

// The main window's two ways into the data window: a finished data line
// (dataToList) and a transponder serial number (showSerialNumber), which also
// counts the read, feeds the serial-number lists and the tag capture table.
class SerialNumberOutput
{
public:
    struct Settings
    {
        bool formatSerialNo = false; // [DataWindow] "FormatSerialNo"
    };

    // What these need of the bus control and of neighbouring windows; a
    // missing function does nothing (or answers 0 / false).
    struct Services
    {
        std::function<bool()> busPollingRunning;
        // The bus control's rxSRC and first data byte of the current reply.
        std::function<int()> rxSource;
        std::function<int()> rxStatusByte;
        // The reader's device type (for the tag-type names).
        std::function<qint32()> deviceType;
        // The log function (AutoLog); it refreshes the data window's
        // caption. Without it the caption is refreshed here.
        std::function<void(const QString &line, bool standardLine)> logData;
        // The main window's serial-number list and the data window's.
        std::function<void(const QString &serial, int tagType)> addSerialNumber;
        std::function<void(const QString &serial, int tagType)> addSerialNumberToDataWindow;
        // The tag capture table.
        std::function<void(const QString &serial, int status, int source, const QString &suffix)>
            countTagInBox;
    };

    SerialNumberOutput(DataWindowModel &data, modBigCounter &counter, SoundEvents &sounds,
                       const Settings &settings);
    void setServices(Services services) { m_services = std::move(services); }

    void dataToList(const QString &text, qint16 compareLength = 0);
    void showSerialNumber(int tagType, const QString &serial, const QString &suffix);
    // A serial number read: to the main window's list of serial numbers.
    void addSerialNumber(const QString &serial, int tagType)
    {
        if (m_services.addSerialNumber)
            m_services.addSerialNumber(serial, tagType);
    }
    // ":" + source address in two hexadecimal digits + ": > ".
    QString formatReaderAddressDisplay() const;
    // The chip family of an HF serial number by its first four characters.
    static int uidPrefixToFamily(const QString &serial);

    QString lastSerialNumber;

private:
    DataWindowModel &m_data;
    modBigCounter &m_counter;
    SoundEvents &m_sounds;
    const Settings &m_settings;
    Services m_services;
};
