#pragma once

#include <QString>
#include <QStringList>

class ComPortMap;

// The serial ports of this computer as the setup dialog, the device list and
// the pages show them: "COMn" names (from the project's COM port map) and a
// display text (the device's friendly name, else the name). Built on first
// use and kept for the run, as ports plugged in later appear after a restart.
// The application owns one.
class ComPortList
{
public:
    // map: not owned; nullptr uses a map on the default file.
    explicit ComPortList(ComPortMap *map = nullptr);
    ~ComPortList();

    int GetComPortCount();
    QString GetComPortName(int index);
    // Empty outside the list.
    QString GetComPortFriendlyName(int index);
    QString GetComPortDisplayName(int index);

private:
    void build();

    ComPortMap *m_map;
    ComPortMap *m_ownMap = nullptr;
    bool m_built = false;
    QStringList m_names;
    QStringList m_displayTexts;
};
