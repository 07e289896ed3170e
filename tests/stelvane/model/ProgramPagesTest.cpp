// The program's own pages: start options, search result, status, error
// start page and update page, byte for byte after the page head.

#include "CHtmlWriter.h"
#include "CPageStore.h"
#include "CProgramPages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Plays the program behind the pages. The answers are plain members, so a test can change them
// between two pages and the next page written shows the change.
struct Sources : ProgramPageSources
{
    // The angle brackets make the device text one that has to be escaped.
    std::vector<Row> found = {{"05@COM3", "Reader <5>"}};
    std::vector<Row> known = {{"07@COM3", "Old"}};
    std::vector<Row> network = {};
    // Address, port and baud rate; the pages show it as "05 @ COM3, 38400 Baud".
    Connection connection{0x05, "COM3", 38400};
    std::vector<Row> ports = {{"COM1", "Serial 1"}, {"COM3", "USB"}};
    bool zux = false;

    std::vector<Row> DeviceRows(unsigned mask) override
    {
        // Only mask 1 gives the known devices; mask 2 and every other value give the found ones.
        // That keeps the two lists of the search result page apart, and lets the start page expect
        // the found device under its device list.
        return mask == 2 ? found : mask == 1 ? known : found;
    }
    std::vector<Row> NetworkPortRows(unsigned) override { return network; }
    Connection CurrentConnection() override { return connection; }
    std::vector<Row> ComPorts() override { return ports; }
    bool ZuxMode() override { return zux; }
    std::string VersionText() override { return "V1.25.0.0"; }
};

// Cuts off everything up to and including the form tag. The text searched for is 14 characters
// long with its line end, hence the 14. If it is missing, the whole page comes back, so the failed
// comparison shows it.
std::string afterForm(const std::string &page)
{
    const auto at = page.find("text/plain\">\r\n");
    return at == std::string::npos ? page : page.substr(at + 14);
}

// The device header with the program's own names and the version text of Sources, then a spacer.
// The start, search result and error start pages share it.
const std::string Header = "<table width=100%><td>\r\n<th id=hdf1>Kelvo</th>\r\n"
                           "<th id=hdf2>Stelvane</th>\r\n<th id=hdf3>V1.25.0.0</th>\r\n"
                           "</td></table>\r\n<div id=spc></div>\r\n";

// The tab row with a single tab, which is the selected one, then the opening of the panel. The
// label goes in as it is, so it must need no escaping.
std::string tabs(const std::string &label)
{
    return "<table border=0 cellspacing=0 cellpadding=0><tr>\r\n"
           "<th id=hide><input name=\"p0\" type=\"submit\" value=\"Ok\" id=\"hide\"></th>\r\n"
           "<th id=tabon><input name=\"u99\" type=\"submit\" value=\"" +
           label +
           "\" id=\"on\"></th>\r\n</tr></table>\r\n<div id=\"tabdiv\"><div id=\"inside\">\r\n";
}

// A button row. The number follows the letter u: 2 reconnects, 3 searches the network, 4 is the
// listed device, and COM ports count from 100. The text is pasted in unchanged, so callers pass it
// already escaped.
std::string row(unsigned n, const std::string &value, const std::string &text)
{
    return "<tr><th class=\"label\"></th>\r\n<td class=\"input\"><input name=\"u" +
           std::to_string(n) + "\" class=\"usrbut\" type=\"submit\" value=\"" + value + "\"> " +
           text + "</td>\r\n</tr>\r\n";
}

// The read-only part begins inside the last list's table, as the pages
// always wrote it.
const std::string Tail = "<input type=hidden name=\"f0\" value=\"info\">\r\n</table>\r\n"
                         "</div></div>\r\n</form>\r\n</body>\r\n</html>\r\n";

} // namespace

// Builds the expected pages from shared sections, so that the order of the sections is checked
// along with their bytes.
TEST(ProgramPages, StartAndSearchResultPages)
{
    CPageStore store;
    CHtmlWriter html(&store);
    Sources sources;
    CProgramPages pages(html, sources);
    ASSERT_TRUE(pages.WriteStartPage("a.htm"));
    const std::string connect = "<hr></hr>\r\n<h3>Connect same device again</h3>\r\n<table>\r\n" +
                                row(2, "Connect", "05 @ COM3, 38400 Baud") + "</table>\r\n";
    const std::string search =
        "<hr></hr>\r\n<h3>Configure a Kelvo device in the network</h3>\r\n<table>\r\n" +
        row(3, "Search Network", "discover devices connected to TCP/IP the network") +
        "</table>\r\n";
    // The table is left open here, because the shared page end closes it. The two ports take the
    // numbers 100 and 101 in the order ComPorts() returns them.
    const std::string comPorts =
        "<hr></hr>\r\n<h3>Search Kelvo devices on local COM port</h3>\r\n<table>\r\n" +
        row(100, "COM1", "Serial 1") + row(101, "COM3", "USB");
    // The device list comes first and therefore has no rule above it, while every later section
    // brings its own.
    EXPECT_EQ(afterForm(*store.Get("a.htm")),
              Header + tabs("Start options") + "<h3>Device list</h3>\r\n<table>\r\n" +
                  row(4, "05@COM3", "Reader &lt;5&gt;") + "</table>\r\n" + connect + search +
                  comPorts + Tail);

    // Written under the same name, so it replaces the start page in the store.
    ASSERT_TRUE(pages.WriteSearchResultPage("a.htm"));
    // The rows of both lists carry the number 4; the button's value tells which device is meant.
    EXPECT_EQ(afterForm(*store.Get("a.htm")),
              Header + tabs("Search Result") + "<h3>Found devices</h3>\r\n<table>\r\n" +
                  row(4, "05@COM3", "Reader &lt;5&gt;") + "</table>\r\n" +
                  "<hr></hr>\r\n<h3>Device list</h3>\r\n<table>\r\n" + row(4, "07@COM3", "Old") +
                  "</table>\r\n" + connect + search + comPorts + Tail);

    // ZUx mode: only the connection and the COM ports; an offline connection
    // offers no reconnect, nor one nobody chose, and address 0 is not shown.
    sources.zux = true;
    sources.connection = {0, "COM3", 9600};
    ASSERT_TRUE(pages.WriteStartPage("a.htm"));
    // With the device list gone the connection is the first section, so it loses the rule that it
    // had above.
    EXPECT_EQ(afterForm(*store.Get("a.htm")),
              Header + tabs("Start options") + "<h3>Connect same device again</h3>\r\n<table>\r\n" +
                  row(2, "Connect", "COM3, 9600 Baud") +
                  "</table>\r\n<hr></hr>\r\n<h3>Connect ZUX reader on local COM port</h3>\r\n"
                  "<table>\r\n" +
                  row(100, "COM1", "Serial 1") + row(101, "COM3", "USB") + Tail);
    // The first connection is offline by its port name. The second has a real port and baud rate
    // and is ruled out by its last two members alone.
    for (const auto &connection : {Sources::Connection{0, " OFFLINE", 0},
                                   Sources::Connection{0, "COM1", 115200, true, false}}) {
        // Names the connection in a failure message, since both run through the same checks.
        SCOPED_TRACE(connection.port);
        sources.connection = connection;
        ASSERT_TRUE(pages.WriteStartPage("a.htm"));
        // Only the absence of the section counts here, so the rest of the page is not compared.
        EXPECT_EQ(store.Get("a.htm")->find("Connect same device again"), std::string::npos);
    }
}

// Apart from the error start page, these pages have no device header and no tabs; their text
// stands directly in the form.
TEST(ProgramPages, StatusErrorAndUpdatePages)
{
    CPageStore store;
    CHtmlWriter html(&store);
    Sources sources;
    CProgramPages pages(html, sources);
    const std::string end = "</form>\r\n</body>\r\n</html>\r\n";

    ASSERT_TRUE(pages.WriteStatusPage("a.htm", ""));
    EXPECT_EQ(afterForm(*store.Get("a.htm")), "<b>no information available</b>\r\n" + end);
    ASSERT_TRUE(pages.WriteStatusPage("a.htm", "<device> says hi"));
    EXPECT_EQ(afterForm(*store.Get("a.htm")), "<b>&lt;device&gt; says hi</b>\r\n" + end);

    // Searching backwards from position 0 can only match at the very start, so the result 0 means
    // that the page begins with this text. What follows the header is left open.
    ASSERT_TRUE(pages.WriteErrorStartPage("a.htm", "connect to 05 @ COM3 ( 9600 Baud ) failed"));
    EXPECT_EQ(afterForm(*store.Get("a.htm"))
                  .rfind("<div class=\"err\">&nbsp;&nbsp;connect to 05 @ COM3 ( 9600 Baud ) "
                         "failed</div>\r\n<br>\r\n" +
                             Header,
                         0),
              0u);

    // With the button allowed and no message, the page offers the start of the update.
    ASSERT_TRUE(pages.WriteUpdatePage("a.htm", "/fw/dev.bl", true, ""));
    EXPECT_EQ(afterForm(*store.Get("a.htm")),
              "<b>selected firmware update:</b><br>\r\n/fw/dev.bl<br>\r\n<hr></hr>\r\n"
              "<input name=\"u1\" tabindex=\"1\" type=\"submit\" class=\"excol\" value=\"Start "
              "the update\"> " +
                  end);
    // A message changes the same button to "Update again" and is added below it.
    ASSERT_TRUE(pages.WriteUpdatePage("a.htm", "/fw/dev.bl", true, "update failed"));
    EXPECT_EQ(afterForm(*store.Get("a.htm")),
              "<b>selected firmware update:</b><br>\r\n/fw/dev.bl<br>\r\n<hr></hr>\r\n"
              "<input name=\"u1\" tabindex=\"1\" type=\"submit\" class=\"excol\" value=\"Update "
              "again\"> <br>\r\n<br>\r\n<b>update failed</b>\r\n" +
                  end);
    // Without a file and with the button ruled out, only the message remains.
    ASSERT_TRUE(pages.WriteUpdatePage("a.htm", "", false, "update in progress"));
    EXPECT_EQ(afterForm(*store.Get("a.htm")),
              "<br>\r\n<br>\r\n<b>update in progress</b>\r\n" + end);
    ASSERT_TRUE(pages.WriteCommunicationErrorPage("a.htm"));
    EXPECT_EQ(afterForm(*store.Get("a.htm")), "<h1>COMMUNICATION ERROR</h1>\r\n" + end);
}

// The report comes first in both cases; the connection passed in decides what follows it.
TEST(ProgramPages, StartupPageReportsThenConnectsOrOffersTheStartOptions)
{
    CPageStore store;
    CHtmlWriter html(&store);
    Sources sources;
    CProgramPages pages(html, sources);
    // The address does not appear in the line that announces the connection, only the port and the
    // baud rate.
    const ProgramPageSources::Connection autoStart{0x21, "COM9", 9600};
    ASSERT_TRUE(pages.WriteStartupPage("a.htm", {"ok  : <cfg>"}, &autoStart));
    const std::string connecting = "<pre>\r\nok  : &lt;cfg&gt;\r\n</pre>\r\n<pre>\r\n"
                                   "connect: COM9 @ 9600 baud\r\n</pre>\r\n";
    // Compares only the beginning, as more may follow the announcement.
    EXPECT_EQ(afterForm(*store.Get("a.htm")).substr(0, connecting.size()), connecting);
    // Without a connection to start, the page goes on with the start options, header included,
    // right after the report.
    ASSERT_TRUE(pages.WriteStartupPage("b.htm", {}, nullptr));
    const std::string start = afterForm(*store.Get("b.htm"));
    EXPECT_EQ(start.rfind("<pre>\r\n</pre>\r\n" + Header, 0), 0u);
    EXPECT_NE(start.find("Search Kelvo devices on local COM port"), std::string::npos);
}

// The callback runs between the report and the announcement of the connection, and writes into the
// same page.
TEST(ProgramPages, VerboseStartupPageListsTheProgramsAndTheCompiler)
{
    CPageStore store;
    CHtmlWriter html(&store);
    Sources sources;
    CProgramPages pages(html, sources);
    const ProgramPageSources::Connection autoStart{0x21, "COM9", 9600};
    ASSERT_TRUE(pages.WriteStartupPage("a.htm", {"# NameOfExe /x"}, &autoStart, [&] {
        // Raw output stands for the list of programs. The rule above it is there before the
        // callback writes, and the one below it comes with the compiler line.
        html.WriteRaw("LIST\r\n");
        pages.WriteCompilerLine("cc -q");
        pages.WriteCompilerLine("");
    }));
    // The name of the loaded file is appended to the command. Two compiler lines were asked for
    // and one appears, since an empty command leaves no trace.
    const std::string expected = "<pre>\r\n# NameOfExe /x\r\n</pre>\r\n<hr></hr>\r\nLIST\r\n"
                                 "<hr></hr>\r\n<pre>compile command: cc -q loaded_file.cfg\r\n"
                                 "</pre>\r\n<pre>\r\nconnect: COM9 @ 9600 baud\r\n</pre>\r\n";
    EXPECT_EQ(afterForm(*store.Get("a.htm")).substr(0, expected.size()), expected);
}

// The page has three ways out: cookies work, cookies are refused, or scripts are off. Each must
// name the address, so it appears in the script, in the text and in the links.
TEST(ProgramPages, CookieTestPageLeadsOnToTheDeviceOrSaysWhatIsMissing)
{
    CPageStore store;
    CHtmlWriter html(&store);
    Sources sources;
    CProgramPages pages(html, sources);
    // The number becomes the cookie's value as eight hex digits, so 0x1A2B is written as 00001A2B.
    ASSERT_TRUE(pages.WriteCookieTestPage("a.htm", "http://192.168.9.7", 0x1A2B));
    const std::string page = *store.Get("a.htm");
    EXPECT_NE(page.find("<!-- saved from url=(0018)http://192.168.9.7 -->"), std::string::npos);
    // The script sets the cookie, reads it back and compares. A difference means that the browser
    // did not keep it, and the hint is shown instead of the redirection.
    EXPECT_NE(page.find("var s = \"cookietest=00001A2B\";\r\ndocument.cookie = s + \";\";\r\n"
                        "if ( document.cookie != s )\r\n{ \r\n  document.write(\"<b>Your "
                        "browser does not allow usage of Cookies.<br>"),
              std::string::npos);
    // When the cookie came back, the script moves on to the address, with a link in case the
    // redirection does not happen.
    EXPECT_NE(page.find("Please allow at least session Cookies for: </b><br><i>"
                        "http://192.168.9.7</i><br>\");\r\n} \r\nelse \r\n{ \r\n"
                        "  window.location.href = \"http://192.168.9.7\";\r\n"
                        "  document.write(\"<A href=http://192.168.9.7>Use this link if "
                        "automatic redirection does not work<br></A>\"); } \r\n//-->\r\n"
                        "</script>\r\n<noscript><b>Your browser does not allow JavaScript"),
              std::string::npos);
    EXPECT_NE(page.find("<i>http://192.168.9.7</i><br>\r\ninto the list with trusted sites"),
              std::string::npos);
    // Without scripts the cookie cannot be tested, so the visitor gets a link to go on regardless.
    EXPECT_NE(page.find("<A href=http://192.168.9.7>I don't mind, let me continue anyway.<br>"
                        "</A></noscript>\r\n"),
              std::string::npos);
    // Only a plain host address goes into the script and the links.
    for (const char *url :
         {"http://x\"+alert(1)+\"", "javascript:alert(1)", "http://", "http://a b"})
        EXPECT_FALSE(pages.WriteCookieTestPage("b.htm", url, 1)) << url;
    // The refused addresses must not leave even a partial page in the store.
    EXPECT_FALSE(store.Get("b.htm").has_value());
}
