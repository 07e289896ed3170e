#pragma once

#include "StelvaneRunHost.h"
#include "StelvaneSettings.h"

#include <QString>

// MDIForm1.startStelvane: hands the connection over to the configuration
// program (closing the port or sharing it through the TCP bridge), waits
// until the program ends and restores the port, the bridge and the polling
// window once the main window is visible again, before it is activated.
// With Shift held it only asks the reader for its configuration.
// Once the program is stopping, the start is abandoned at the next step:
// nothing is started and nothing is reopened.
class StelvaneRun
{
public:
    // Bus command 9 with 02 41: the reader's configuration read request.
    static constexpr quint8 configurationCommand = 9;

    StelvaneRun(StelvaneRunHost &host, StelvaneSettings &settings, QString stelvanePath);

    void startStelvane();
    // The command line of the last run (for the trace and tests).
    QString lastCommandLine() const { return m_lastCommandLine; }

private:
    bool shiftRequestsConfiguration();

    StelvaneRunHost &m_host;
    StelvaneSettings &m_settings;
    QString m_stelvanePath;
    QString m_lastCommandLine;
};
