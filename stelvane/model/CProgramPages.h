#pragma once

// The program's own pages: start options, search result, status message,
// error start page and the firmware update page. What they list (devices,
// network ports, the connection, COM ports) comes from the application
// through ProgramPageSources; the pages are written with the HTML writer
// under the configuration model's lock, like the configuration pages.

#include <functional>
#include <string>
#include <vector>

class CHtmlWriter;

class ProgramPageSources
{
public:
    struct Row
    {
        std::string value; // posted with the button
        std::string text;  // shown beside it
    };
    struct Connection
    {
        unsigned address = 0;
        std::string port;
        unsigned baud = 0;
        // False for a network address, which has no baud rate.
        bool rated = true;
        // False when nobody chose the port (it stands in for a stored one
        // that names no connection): no page offers to connect to it.
        bool chosen = true;
    };

    virtual ~ProgramPageSources() = default;
    // Devices on serial, network and USB ports whose flags match the mask
    // (0: all): value = address text, text = tree label.
    virtual std::vector<Row> DeviceRows(unsigned mask) = 0;
    // Network and USB port nodes: value = port name, text = display name.
    virtual std::vector<Row> NetworkPortRows(unsigned mask) = 0;
    virtual Connection CurrentConnection() = 0;
    // The COM port list: value = port name, text = friendly name.
    virtual std::vector<Row> ComPorts() = 0;
    virtual bool ZuxMode() = 0;
    // The program's version text for the page header.
    virtual std::string VersionText() = 0;
};

class CProgramPages
{
public:
    static constexpr unsigned FoundFlag = 2;
    static constexpr unsigned KnownFlag = 1;
    static constexpr unsigned ComPortButtonBase = 100;
    static constexpr const char *WaitingText = "collecting configuration data ...";

    CProgramPages(CHtmlWriter &writer, ProgramPageSources &sources)
        : m_html(writer)
        , m_sources(sources)
    {}

    bool WriteStartPage(const std::string &page);
    bool WriteSearchResultPage(const std::string &page);
    bool WriteStatusPage(const std::string &page, const std::string &text);
    bool WriteErrorStartPage(const std::string &page, const std::string &text);
    // The update file's path; withButton offers (re)starting the update.
    bool WriteUpdatePage(const std::string &page, const std::string &updatePath, bool withButton,
                         const std::string &text);
    bool WriteCommunicationErrorPage(const std::string &page);
    // The first page: the loading report (plain lines), then with an
    // autostart connection "connect: <port> @ <baud> baud", else the start
    // options.
    // With programList (the verbose start), a rule and what it writes (the
    // loaded description programs) follow the report.
    bool WriteStartupPage(const std::string &page, const std::vector<std::string> &report,
                          const ProgramPageSources::Connection *autoStart,
                          const std::function<void()> &programList = {});
    // "compile command: <command> loaded_file.cfg" below a rule; nothing
    // without a command.
    void WriteCompilerLine(const std::string &command);
    // The page that tests the browser's cookies and scripting before it
    // leads on to a device's web interface at `url` ("http://" and a host);
    // `stamp` makes the cookie this page's own.
    bool WriteCookieTestPage(const std::string &page, const std::string &url, unsigned stamp);

    void WritePageHeader();
    // Start options into the open page (the continuing form).
    void WriteStartOptions();

private:
    void BeginListSection(const std::string &title);
    void WriteRow(unsigned button, const ProgramPageSources::Row &row);
    void WriteDeviceRows(unsigned mask);
    void WriteNetworkPortRows(unsigned mask);
    void WriteConnectAgainRow();
    void WriteSearchNetworkRow();
    void WriteComPortRows();

    CHtmlWriter &m_html;
    ProgramPageSources &m_sources;
};
