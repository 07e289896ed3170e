/*
 * Builds the program's own pages: start options, search results, status, firmware update, startup
 * report and a cookie test. A page method opens the page by name, returns false at once if that
 * fails, adds its parts and returns what ClosePage reports; the status page leaves all this to
 * WriteMessagePage. The parts share one writer and one data source and need a page that is already
 * open. WriteRaw escapes nothing, so variable text is escaped or, for the cookie test's URL,
 * checked before it gets there.
 */
#include "CProgramPages.h"

#include "CHtmlWriter.h"

#include <cctype>
#include <cstdio>
#include <initializer_list>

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

// Ends the previous section first, so the list writers can follow one another in any order, and
// one that writes nothing needs no clean-up.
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

// A mask of 0 or KnownFlag gives the plain list title, FoundFlag the search title. Returning on an
// empty list before the section starts keeps a heading without rows off the page.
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
    if (!connection.chosen)
        return;
    char text[512];
    // An address of zero is left out of the text: address 0x1A on COM3 gives "1A @ COM3, 19200
    // Baud", zero gives "COM3, 19200 Baud".
    if (connection.address)
        std::snprintf(text, sizeof text, "%02X @ %s, %u Baud", connection.address,
                      connection.port.c_str(), connection.baud);
    else
        std::snprintf(text, sizeof text, "%s, %u Baud", connection.port.c_str(), connection.baud);
    // Searching backwards from position 0 can only match at the very start, so this drops a port
    // name that begins with " OFFLINE" when no address stands before it.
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
    // Each port gets its own button number, the base plus its place in the list, so the third port
    // has base + 2.
    for (unsigned i = 0; i < ports.size(); ++i)
        WriteRow(ComPortButtonBase + i, ports[i]);
}

void CProgramPages::WriteStartOptions()
{
    WritePageHeader();
    m_html.AddTab(OnlyTab, "Start options", true);
    m_html.WriteTabs();
    m_html.BeginTabPanel();
    // In ZUX mode only the connect-again row and the COM ports are offered; the device, network
    // interface and network search rows are left out.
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
    // A pointer to an empty text means no reset button, whereas a null pointer would bring the
    // factory-reset one.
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

// Shows the network lists and the search row whatever ZuxMode says; here the mode only changes the
// title of the COM port list.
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
    // The banner goes above the page header; with an empty text the content matches the plain
    // start page.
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
    std::string button = "u";
    button += std::to_string(UpdateButtonNumber);
    // With a text, the button reads "Update again" and the text follows it; without one, it reads
    // "Start the update". With neither text nor button, only the path, if given, is shown.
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

// The callback runs while the page is open, so it must add to this page and not open or close one
// itself. With autoStart the page ends in a connect line, without it in the start options.
bool CProgramPages::WriteStartupPage(const std::string &page,
                                     const std::vector<std::string> &report,
                                     const ProgramPageSources::Connection *autoStart,
                                     const std::function<void()> &programList)
{
    if (!m_html.OpenPage(page))
        return false;
    m_html.WriteRaw("<pre>\r\n");
    for (const std::string &line : report)
        m_html.WriteRaw(CHtmlWriter::Escape(line) + "\r\n");
    m_html.WriteRaw("</pre>\r\n");
    if (programList) {
        m_html.WriteRaw("<hr></hr>\r\n");
        programList();
    }
    if (autoStart) {
        m_html.WriteRaw("<pre>\r\n");
        std::string line = "connect: " + CHtmlWriter::Escape(autoStart->port);
        // The baud rate is shown only when rated is set: "connect: COM3 @ 19200 baud", otherwise
        // just "connect: COM3".
        if (autoStart->rated)
            line += " @ " + std::to_string(autoStart->baud) + " baud";
        m_html.WriteRaw(line + "\r\n");
        m_html.WriteRaw("</pre>\r\n");
    } else {
        WriteStartOptions();
    }
    return m_html.ClosePage();
}

void CProgramPages::WriteCompilerLine(const std::string &command)
{
    if (command.empty())
        return;
    m_html.WriteRaw("<hr></hr>\r\n<pre>compile command: " + CHtmlWriter::Escape(command) +
                    " loaded_file.cfg\r\n</pre>\r\n");
}

namespace {

// A URL the cookie test page may name in its script and its links:
// "http://" and a host of letters, digits, dots, hyphens and a port.
bool plainWebUrl(const std::string &url)
{
    const std::string scheme = "http://";
    if (url.size() <= scheme.size() || url.compare(0, scheme.size(), scheme) != 0)
        return false;
    for (std::size_t i = scheme.size(); i < url.size(); ++i) {
        const char c = url[i];
        // Slashes, spaces, quotes and angle brackets are refused, as the URL lands in quoted
        // script strings and in unquoted href attributes: after the scheme, module-1:80 passes and
        // module-1/x does not.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != ':')
            return false;
    }
    return true;
}

// The first %s sits inside a double-quoted script string, so its text must hold no double quotes
// or line breaks. The other three take the URL.
const char kCookieScript[] =
    "<script language=\"JavaScript\">\r\n<!--\r\nvar s = \"cookietest=%08X\";\r\n"
    "document.cookie = s + \";\";\r\nif ( document.cookie != s )\r\n{ \r\n"
    "  document.write(\"<b>%s</b><br><i>%s</i><br>\");\r\n} \r\nelse \r\n{ \r\n"
    "  window.location.href = \"%s\";\r\n"
    "  document.write(\"<A href=%s>Use this link if automatic redirection does not "
    "work<br></A>\"); } \r\n//-->\r\n</script>\r\n";
const char kNoCookies[] =
    "Your browser does not allow usage of Cookies.<br>That means the requested function will "
    "not work in your current configuration. <br>Please allow at least session Cookies for: ";
const char kNoScriptFirst[] =
    "<b>Your browser does not allow JavaScript execution.<br>\r\nThat means the requested "
    "function will not work in your current \r\nconfiguration. Although Stelvane itself allows "
    "you to work without\r\nscripting, configuration of the 3rd party Ethernet module requires "
    "it.<br></b>\r\n<br>\r\nTo enable the required functionality you may try to include<br>\r\n"
    "<i>%s</i><br>\r\ninto the list with trusted sites of the Internet Explorer and to allow "
    "JavaScript for that Zone.<br>\r\n<br>\r\nUnless you know what this means DON'T DO IT. It "
    "opens a possible security hole\r\non your PC which may place you in conflict with your "
    "companies network policy.\r\n";
const char kNoScriptAdvice[] =
    "If you are not sure, please seek the advice of the person who runs your company "
    "network.\r\n";
const char kNoScriptLast[] =
    "<br>\r\n<br>\r\n<i>It could be possible, that the task you want to achieve, works without "
    "scripting.\r\nIf you decide to continue anyway, make sure that at least cookies can be "
    "used for the device, please\r\n(otherwise the Login will fail without any sensful "
    "notification).\r\n</i><br>\r\n<br>\r\n<A href=%s>I don't mind, let me continue "
    "anyway.<br></A>";

// Replaces each %s with the next value in one pass. Inserted text is not scanned again, a %s left
// over when the values run out stays as it is, and other percent signs are copied unchanged.
std::string format(const char *pattern, std::initializer_list<std::string> values)
{
    std::string out;
    auto value = values.begin();
    for (const char *p = pattern; *p; ++p) {
        if (p[0] == '%' && p[1] == 's' && value != values.end()) {
            out += *value++;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

} // namespace

// The URL is checked before OpenPage is called, so a refused one returns false without starting a
// page.
bool CProgramPages::WriteCookieTestPage(const std::string &page, const std::string &url,
                                        unsigned stamp)
{
    // The URL goes into a script and into links as it stands: only a plain
    // host address is taken.
    if (!plainWebUrl(url) || !m_html.OpenPage(page, url))
        return false;
    char cookie[16];
    std::snprintf(cookie, sizeof cookie, "%08X", stamp);
    std::string script = kCookieScript;
    // The pattern must keep its %08X, or find gives npos and replace throws. Four characters
    // become eight digits: stamp 0x2A gives 0000002A.
    script.replace(script.find("%08X"), 4, cookie);
    m_html.WriteRaw(format(script.c_str(), {kNoCookies, url, url, url}));
    // Browsers show this part only when scripting is off, so a visitor sees either the script's
    // result or this advice with its own link.
    m_html.WriteRaw("<noscript>");
    m_html.WriteRaw(format(kNoScriptFirst, {url}));
    m_html.WriteRaw(kNoScriptAdvice);
    m_html.WriteRaw(format(kNoScriptLast, {url}));
    m_html.WriteRaw("</noscript>\r\n");
    return m_html.ClosePage();
}
