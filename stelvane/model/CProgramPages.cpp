#include "CProgramPages.h"

#include "CHtmlWriter.h"

#include <cstdio>

namespace {
constexpr unsigned ConnectButton = 2;
constexpr unsigned SearchNetworkButton = 3;
constexpr unsigned RowButton = 4;
constexpr unsigned UpdateButtonNumber = 1;
constexpr const char *OnlyTab = "u99";
} // namespace

void CProgramPages::WritePageHeader()
{
    m_html.WriteRaw("<table width=100%><td>\r\n");
    m_html.WriteRaw("<th id=hdf1>Kelvo</th>\r\n");
    m_html.WriteRaw("<th id=hdf2>Stelvane</th>\r\n");
    m_html.WriteRaw("<th id=hdf3>" + CHtmlWriter::Escape(m_sources.VersionText()) + "</th>\r\n");
    m_html.WriteRaw("</td></table>\r\n");
    m_html.WriteSpacer();
}

void CProgramPages::BeginListSection(const std::string &title)
{
    m_html.EndSection();
    m_html.BeginSection(title);
}

void CProgramPages::WriteRow(unsigned button, const ProgramPageSources::Row &row)
{
    m_html.BeginFieldGroup(std::string(), false);
    m_html.WriteUserButton(button, row.value, false, row.text);
    m_html.EndFieldGroup();
}

void CProgramPages::WriteDeviceRows(unsigned mask)
{
    const auto rows = m_sources.DeviceRows(mask);
    if (rows.empty())
        return;
    BeginListSection(mask == FoundFlag ? "Found devices" : "Device list");
    for (const auto &row : rows)
        WriteRow(RowButton, row);
}

void CProgramPages::WriteNetworkPortRows(unsigned mask)
{
    const auto rows = m_sources.NetworkPortRows(mask);
    if (rows.empty())
        return;
    BeginListSection(mask == FoundFlag ? "Detected network interfaces" : "Network interface list");
    for (const auto &row : rows)
        WriteRow(RowButton, row);
}

void CProgramPages::WriteConnectAgainRow()
{
    const auto connection = m_sources.CurrentConnection();
    char text[512];
    if (connection.address)
        std::snprintf(text, sizeof text, "%02X @ %s, %u Baud", connection.address,
                      connection.port.c_str(), connection.baud);
    else
        std::snprintf(text, sizeof text, "%s, %u Baud", connection.port.c_str(), connection.baud);
    if (std::string(text).rfind(" OFFLINE", 0) == 0)
        return;
    BeginListSection("Connect same device again");
    WriteRow(ConnectButton, {"Connect", text});
}

void CProgramPages::WriteSearchNetworkRow()
{
    BeginListSection("Configure a Kelvo device in the network");
    WriteRow(SearchNetworkButton,
             {"Search Network", "discover devices connected to TCP/IP the network"});
}

void CProgramPages::WriteComPortRows()
{
    const auto ports = m_sources.ComPorts();
    if (ports.empty())
        return;
    BeginListSection(m_sources.ZuxMode() ? "Connect ZUX reader on local COM port"
                                         : "Search Kelvo devices on local COM port");
    for (unsigned i = 0; i < ports.size(); ++i)
        WriteRow(ComPortButtonBase + i, ports[i]);
}

void CProgramPages::WriteStartOptions()
{
    WritePageHeader();
    m_html.AddTab(OnlyTab, "Start options", true);
    m_html.WriteTabs();
    m_html.BeginTabPanel();
    if (m_sources.ZuxMode()) {
        WriteConnectAgainRow();
        WriteComPortRows();
    } else {
        WriteDeviceRows(0);
        WriteNetworkPortRows(0);
        WriteConnectAgainRow();
        WriteSearchNetworkRow();
        WriteComPortRows();
    }
    m_html.BeginReadOnlyPart();
    const std::string none;
    m_html.WriteApplyButtons(&none);
}

bool CProgramPages::WriteStartPage(const std::string &page)
{
    if (!m_html.OpenPage(page))
        return false;
    WriteStartOptions();
    return m_html.ClosePage();
}

bool CProgramPages::WriteSearchResultPage(const std::string &page)
{
    if (!m_html.OpenPage(page))
        return false;
    WritePageHeader();
    m_html.AddTab(OnlyTab, "Search Result", true);
    m_html.WriteTabs();
    m_html.BeginTabPanel();
    // What this search found first, then what was known before and not found.
    WriteDeviceRows(FoundFlag);
    WriteNetworkPortRows(FoundFlag);
    WriteDeviceRows(KnownFlag);
    WriteNetworkPortRows(KnownFlag);
    WriteConnectAgainRow();
    WriteSearchNetworkRow();
    WriteComPortRows();
    m_html.BeginReadOnlyPart();
    const std::string none;
    m_html.WriteApplyButtons(&none);
    return m_html.ClosePage();
}

bool CProgramPages::WriteStatusPage(const std::string &page, const std::string &text)
{
    const std::string shown = text.empty() ? "no information available" : text;
    return m_html.WriteMessagePage(page, &shown);
}

bool CProgramPages::WriteErrorStartPage(const std::string &page, const std::string &text)
{
    if (!m_html.OpenPage(page))
        return false;
    if (!text.empty()) {
        m_html.WriteErrorBanner(text);
        m_html.WriteRaw("<br>\r\n");
    }
    WriteStartOptions();
    return m_html.ClosePage();
}

bool CProgramPages::WriteUpdatePage(const std::string &page, const std::string &updatePath,
                                    bool withButton, const std::string &text)
{
    if (!m_html.OpenPage(page))
        return false;
    if (!updatePath.empty()) {
        m_html.WriteRaw("<b>selected firmware update:</b><br>\r\n");
        m_html.WriteRaw(CHtmlWriter::Escape(updatePath) + "<br>\r\n");
        m_html.WriteRule();
    }
    const std::string button = "u" + std::to_string(UpdateButtonNumber);
    if (!text.empty()) {
        if (withButton)
            m_html.WriteActionButton(button, "Update again", true);
        m_html.WriteRaw("<br>\r\n<br>\r\n<b>" + CHtmlWriter::Escape(text) + "</b>\r\n");
    } else if (withButton) {
        m_html.WriteActionButton(button, "Start the update", true);
    }
    return m_html.ClosePage();
}

bool CProgramPages::WriteCommunicationErrorPage(const std::string &page)
{
    if (!m_html.OpenPage(page))
        return false;
    m_html.WriteRaw("<h1>COMMUNICATION ERROR</h1>\r\n");
    return m_html.ClosePage();
}

bool CProgramPages::WriteStartupPage(const std::string &page,
                                     const std::vector<std::string> &report,
                                     const ProgramPageSources::Connection *autoStart)
{
    if (!m_html.OpenPage(page))
        return false;
    m_html.WriteRaw("<pre>\r\n");
    for (const std::string &line : report)
        m_html.WriteRaw(CHtmlWriter::Escape(line) + "\r\n");
    m_html.WriteRaw("</pre>\r\n");
    if (autoStart) {
        m_html.WriteRaw("<pre>\r\n");
        m_html.WriteRaw("connect: " + CHtmlWriter::Escape(autoStart->port) + " @ " +
                        std::to_string(autoStart->baud) + " baud\r\n");
        m_html.WriteRaw("</pre>\r\n");
    } else {
        WriteStartOptions();
    }
    return m_html.ClosePage();
}
