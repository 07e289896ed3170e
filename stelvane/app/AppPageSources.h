#pragma once

#include "CProgramPages.h"

#include <QtGlobal>

class CConfigApp;
class CDeviceList;
class ComPortList;

// What the program's own pages list, from the application's objects: the
// device list's devices and network ports (read under the list's lock), the
// connection, the COM port list and the ZUx option.
class AppPageSources : public ProgramPageSources
{
public:
    AppPageSources(CConfigApp &app, ComPortList *comPorts, std::string versionText)
        : m_app(app)
        , m_comPorts(comPorts)
        , m_versionText(std::move(versionText))
    {}

    std::vector<Row> DeviceRows(unsigned mask) override;
    std::vector<Row> NetworkPortRows(unsigned mask) override;
    Connection CurrentConnection() override;
    std::vector<Row> ComPorts() override;
    bool ZuxMode() override;
    std::string VersionText() override { return m_versionText; }

private:
    std::vector<Row> rows(quint32 filter, bool devices);

    CConfigApp &m_app;
    ComPortList *m_comPorts;
    std::string m_versionText;
};
