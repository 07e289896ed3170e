// The HTML page writer: every function's bytes (CR LF), the head with the
// built-in style sheet or the include folder's, escaping of device texts,
// and the page store.

#include "CHtmlWriter.h"
#include "CPageStore.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>
#include <string>
#include <vector>

namespace {

// Ends in a slash, because file names are appended to it directly.
const std::string Base = "http://127.0.0.1:4242/s3cr3t/";

// The page's bytes written by the action, after the head and the form tag.
std::string body(CHtmlWriter &w, const std::function<void(CHtmlWriter &)> &action)
{
    // EXPECT and not ASSERT, since a fatal assertion may only stand in a function that returns
    // void.
    EXPECT_TRUE(w.OpenPage("a.htm"));
    // Everything up to here is head and form tag. The page is never closed, so the rest is exactly
    // what the action wrote, without the closing tags.
    const std::size_t start = w.pageBytes().size();
    action(w);
    return w.pageBytes().substr(start);
}

// A writer with a base address but no page store, enough for tests that read the bytes from
// pageBytes().
CHtmlWriter plainWriter()
{
    CHtmlWriter w;
    w.SetBaseUrl(Base);
    return w;
}

} // namespace

// Compares whole outputs, not fragments, so a changed line end, space or attribute order fails the
// case. The names of the cases tell which rule each one pins down.
TEST(HtmlWriter, EveryFunctionWritesItsBytes)
{
    // One plain label, one with the leading asterisk that a select list treats as a mark, and one
    // that needs escaping.
    const std::vector<std::string> opts = {"one", "*Fast", "th<r>ee"};
    struct Case
    {
        const char *what;
        std::function<void(CHtmlWriter &)> action;
        std::string expected;
    };
    // Captured by reference and handed over by address, so it has to live until the loop below has
    // run the actions.
    const std::string none;
    const std::vector<Case> cases = {
        {"device header", [](CHtmlWriter &w) { w.WriteDeviceHeader("Dev", 17, "v1.02"); },
         "<table width=100%><td>\r\n<th id=hdf1>Dev</th>\r\n<th id=hdf2>SN:17</th>\r\n"
         "<th id=hdf3>v1.02</th>\r\n</td></table>\r\n"},
        {"device text escaped",
         [](CHtmlWriter &w) { w.WriteDeviceHeader("<script>alert(1)</script>", 1, "a&b\"c'"); },
         "<table width=100%><td>\r\n<th id=hdf1>&lt;script&gt;alert(1)&lt;/script&gt;</th>\r\n"
         "<th id=hdf2>SN:1</th>\r\n<th id=hdf3>a&amp;b&quot;c&#39;</th>\r\n</td></table>\r\n"},
        {"error banner", [](CHtmlWriter &w) { w.WriteErrorBanner("bad"); },
         "<div class=\"err\">&nbsp;&nbsp;bad</div>\r\n"},
        {"warning banner: the program's own text as it stands",
         [](CHtmlWriter &w) { w.WriteWarningBanner("Use 'Apply Changes' button"); },
         "<div class=\"warn\" class=\"excol\">Use 'Apply Changes' button</div>\r\n"},
        {"spacer and rule",
         [](CHtmlWriter &w) {
             w.WriteSpacer();
             w.WriteRule();
         },
         "<div id=spc></div>\r\n<hr></hr>\r\n"},
        {"tabs with the hidden first button",
         [](CHtmlWriter &w) {
             // The third argument picks the on or off look of a tab. The hidden p0 button is
             // written in front of the list in either call, so the second WriteTabs still gives a
             // row with that button alone.
             w.AddTab("p12", "Main", true);
             w.AddTab("p40", "More", false);
             w.WriteTabs();
             w.WriteTabs(); // the list was cleared
         },
         "<table border=0 cellspacing=0 cellpadding=0><tr>\r\n"
         "<th id=hide><input name=\"p0\" type=\"submit\" value=\"Ok\" id=\"hide\"></th>\r\n"
         "<th id=tabon><input name=\"p12\" type=\"submit\" value=\"Main\" id=\"on\"></th>\r\n"
         "<th id=taboff><input name=\"p40\" type=\"submit\" value=\"More\" id=\"off\"></th>\r\n"
         "</tr></table>\r\n"
         "<table border=0 cellspacing=0 cellpadding=0><tr>\r\n"
         "<th id=hide><input name=\"p0\" type=\"submit\" value=\"Ok\" id=\"hide\"></th>\r\n"
         "</tr></table>\r\n"},
        {"panel, untitled first section, rule before later ones",
         [](CHtmlWriter &w) {
             // A field that comes before any section opens the table itself, with no heading and
             // no rule above it. The section after it gets both.
             w.BeginTabPanel();
             w.BeginField("L");
             w.EndField("L");
             w.BeginSection("Two");
             // The third member of a button adds the excol class: b9 has it, b8 does not.
             w.EndTabPanel({{"b9", "Go", true}, {"b8", "No", false}});
         },
         "<div id=\"tabdiv\"><div id=\"inside\">\r\n<table>\r\n"
         "<tr><th class=\"label\">L</th>\r\n<td class=\"input\"></td>\r\n</tr>\r\n"
         "<hr></hr>\r\n<h3>Two</h3>\r\n<table>\r\n</table>\r\n<hr></hr>\r\n"
         "<input name=\"b9\" tabindex=\"1\" type=\"submit\" class=\"excol\" value=\"Go\"> "
         "<input name=\"b8\" tabindex=\"1\" type=\"submit\" value=\"No\"> </div></div>\r\n"},
        {"text input with size, erroneous, with a unit",
         [](CHtmlWriter &w) {
             w.BeginTabPanel();
             // The error mark holds for one field only: the label, cell and input of the first row
             // carry it, the second row is clean of it.
             w.SetFieldError(true);
             // Despite the name the text comes out behind the input, escaped, and is used up by
             // the first row.
             w.AppendRowPrefix("m<s");
             // A size of 5 is written both as size and as maxlength; the 0 in the next call leaves
             // both out.
             w.WriteTextInput("v1", "Speed", "1\"2", 5);
             w.WriteTextInput("v2", "Free", "x", 0);
         },
         "<div id=\"tabdiv\"><div id=\"inside\">\r\n<table>\r\n"
         "<tr><th class=\"label\" id=\"err\">Speed</th>\r\n<td class=\"input\" id=\"err\">"
         "<input name=\"v1\" value=\"1&quot;2\" size=5 maxlength=5 id=\"err\">\r\n"
         "m&lt;s</td>\r\n</tr>\r\n"
         "<tr><th class=\"label\">Free</th>\r\n<td class=\"input\">"
         "<input name=\"v2\" value=\"x\">\r\n</td>\r\n</tr>\r\n"},
        {"radio list",
         [&opts](CHtmlWriter &w) {
             // An empty title opens the table without a heading, which gives the rows below their
             // place.
             w.BeginSection("");
             // The choice counts from 1, so 2 checks the second option. Here the asterisk is
             // ordinary text and stays in the label, and the line break stands between options but
             // not after the last.
             w.WriteRadioList("v3", "R", opts, 2);
         },
         "<table>\r\n<tr><th class=\"label\">R</th>\r\n<td class=\"input\">"
         "<input type=radio name=\"v3\" value=\"1\">one <br>\r\n"
         "<input type=radio checked name=\"v3\" value=\"2\">*Fast <br>\r\n"
         "<input type=radio name=\"v3\" value=\"3\">th&lt;r&gt;ee </td>\r\n</tr>\r\n"},
        {"select: an asterisk marks an option selected",
         [&opts](CHtmlWriter &w) {
             // A section without a heading, as for the radio list.
             w.BeginSection("");
             // Two options come out selected: "one" through the index 1, and "Fast" through its
             // asterisk, which is removed from the label. The next two arguments are the visible
             // size and whether several may be chosen.
             w.WriteSelect("v4", "S", opts, 1, 1, false);
             // Index 0 selects nothing, as options count from 1; with several choices allowed the
             // attribute is written ahead of the size.
             w.WriteSelect("v5", "M", {"a"}, 0, 3, true);
         },
         "<table>\r\n<tr><th class=\"label\">S</th>\r\n<td class=\"input\">"
         "<select name=\"v4\" size=1>\r\n<option selected  value=\"1\">one\r\n"
         "<option selected  value=\"2\">Fast\r\n<option  value=\"3\">th&lt;r&gt;ee\r\n"
         "</select>\r\n</td>\r\n</tr>\r\n"
         "<tr><th class=\"label\">M</th>\r\n<td class=\"input\">"
         "<select name=\"v5\" multiple size=3>\r\n<option  value=\"1\">a\r\n</select>\r\n"
         "</td>\r\n</tr>\r\n"},
        {"check box, alone and in a group with separators",
         [](CHtmlWriter &w) {
             w.BeginSection("");
             // Outside a group the name fills the label column and the caption follows the box.
             w.WriteCheckbox("v6", "Row", true, "cap");
             // In a group the label column belongs to the group, so each box carries its own name
             // behind it, then its text. The true asks for separators: two line breaks between the
             // entries, none after the last.
             w.BeginFieldGroup("G", true);
             w.WriteCheckbox("v7", "first", false, "t1");
             // Within a group the error marks only the text of the next box, t2, and not the
             // group's label or cell, which are already written.
             w.SetFieldError(true);
             w.WriteCheckbox("v8", "second", true, "t2");
             w.EndFieldGroup();
         },
         "<table>\r\n<tr><th class=\"label\">Row</th>\r\n<td class=\"input\">"
         "<input type=\"checkbox\" name=\"v6\" checked value=\"1\">cap\r\n</td>\r\n</tr>\r\n"
         "<tr><th class=\"label\">G</th>\r\n<td class=\"input\">"
         "<input type=\"checkbox\" name=\"v7\" value=\"1\">first\r\nt1<br><br>\r\n"
         "<input type=\"checkbox\" name=\"v8\" checked value=\"1\">second\r\n"
         "<span id=\"err\">t2</span></td>\r\n</tr>\r\n"},
        {"user button row, hidden, action and submit buttons",
         [](CHtmlWriter &w) {
             w.BeginSection("");
             w.BeginFieldGroup("", false);
             // Inside the group the button joins the open row. Called without a group, as for u2
             // below, it writes a whole row with an empty label around itself.
             w.WriteUserButton(4, "05@COM3", false, "Dev <1>");
             w.EndFieldGroup();
             // The true adds the excol class; the same button without it is the u4 above.
             w.WriteUserButton(2, "Connect", true, "");
             // Hidden fields and submit buttons go out as they are, with no table row around them.
             w.WriteHidden("s1", "7");
             w.WriteSubmitButton("b2", "Reset", "");
             // A picture name adds a background style to the button; b2 above has none and gets no
             // style.
             w.WriteSubmitButton("b3", "Img", "x.gif");
         },
         "<table>\r\n<tr><th class=\"label\"></th>\r\n<td class=\"input\">"
         "<input name=\"u4\" class=\"usrbut\" type=\"submit\" value=\"05@COM3\"> Dev &lt;1&gt;"
         "</td>\r\n</tr>\r\n"
         "<tr><th class=\"label\"></th>\r\n<td class=\"input\">"
         "<input name=\"u2\" class=\"usrbut\" type=\"submit\" class=\"excol\" value=\"Connect\"> "
         "</td>\r\n</tr>\r\n"
         "<input type=hidden name=\"s1\" value=\"7\">\r\n"
         "<input name=\"b2\" type=\"submit\" value=\"Reset\"> "
         "<input name=\"b3\" type=\"submit\" value=\"Img\"             "
         "style=\"background-image:url(x.gif);\"> "},
        {"text and check rows",
         [](CHtmlWriter &w) {
             // Both row functions bring a table of their own and close it again, so they need no
             // section before them.
             w.WriteTextRow("T", "<b>");
             w.WriteCheckRow("c1", "C", false, "cap");
         },
         "<table>\r\n<tr><th class=\"label\">T</th>\r\n<td class=\"input\">&lt;b&gt;\r\n"
         "</td>\r\n</tr>\r\n</table>\r\n"
         "<table>\r\n<tr><th class=\"label\">C</th>\r\n<td class=\"input\">"
         "<input type=\"checkbox\" name=\"c1\" value=\"1\">cap\r\n</td>\r\n</tr>\r\n</table>\r\n"},
        {"read-only part",
         [&opts](CHtmlWriter &w) {
             w.BeginSection("");
             // The first call writes the hidden f0 field and returns true. The second finds the
             // part already open, returns false and writes nothing, so the field stands in the
             // output once.
             EXPECT_TRUE(w.BeginReadOnlyPart());
             EXPECT_FALSE(w.BeginReadOnlyPart());
             // From here on values are shown as text instead of inputs: the field's value, the
             // label of the chosen option, and a bracketed mark for a check box.
             w.WriteTextInput("v1", "N", "12", 4);
             w.WriteRadioList("v2", "R", opts, 3);
             // Both selected options are listed, "one" by its index and "Fast" by its asterisk,
             // joined with a comma.
             w.WriteSelect("v3", "S", opts, 1, 1, false);
             w.WriteCheckbox("v4", "C", true, "cap");
             w.WriteCheckbox("v5", "D", false, "");
             // A button has no read-only form, so nothing of it may appear.
             w.WriteUserButton(4, "x", false, "gone");
         },
         "<table>\r\n<input type=hidden name=\"f0\" value=\"info\">\r\n"
         "<tr><th class=\"label\">N</th>\r\n<td class=\"input\">12 \r\n</td>\r\n</tr>\r\n"
         "<tr><th class=\"label\">R</th>\r\n<td class=\"input\">th&lt;r&gt;ee </td>\r\n</tr>\r\n"
         "<tr><th class=\"label\">S</th>\r\n<td class=\"input\">one , Fast </td>\r\n</tr>\r\n"
         "<tr><th class=\"label\">C</th>\r\n<td class=\"input\">[X] cap \r\n</td>\r\n</tr>\r\n"
         "<tr><th class=\"label\">D</th>\r\n<td class=\"input\">[_]  \r\n</td>\r\n</tr>\r\n"},
        {"apply buttons: factory reset, then the error check box",
         [](CHtmlWriter &w) {
             w.BeginTabPanel();
             w.SetFieldError(true);
             // Clearing the mark for the next field does not make the page forget that there was
             // an error: the check box for skipping the error check is still offered.
             w.SetFieldError(false);
             // A null pointer stands for the default reset button with its factory settings text.
             w.WriteApplyButtons(nullptr);
         },
         "<div id=\"tabdiv\"><div id=\"inside\">\r\n<hr></hr>\r\n"
         "<input name=\"b1\" tabindex=\"1\" type=\"submit\" value=\"Apply Changes\"> "
         "<input name=\"b2\" type=\"submit\" value=\"Reset ALL (factory settings)\"> "
         "<span id=\"ignerr\"> </span>\r\n"
         "<input type=\"checkbox\" name=\"f0\" value=\"ignerr\">skip error checking\r\n"
         "</div></div>\r\n"},
        {"apply buttons: modified, no reset, skip checked",
         [&none](CHtmlWriter &w) {
             // The warning banner also marks the page as modified, which is why the apply button
             // below carries the excol class.
             w.WriteWarningBanner("m");
             // No field was in error here; the flag alone brings the check box, and brings it
             // checked.
             w.skipErrors = true;
             w.WriteApplyButtons(&none);
             w.skipErrors = false;
         },
         "<div class=\"warn\" class=\"excol\">m</div>\r\n<hr></hr>\r\n"
         "<input name=\"b1\" tabindex=\"1\" type=\"submit\" class=\"excol\" value=\"Apply "
         "Changes\"> <span id=\"ignerr\"> </span>\r\n"
         "<input type=\"checkbox\" name=\"f0\" checked value=\"ignerr\">skip error checking\r\n"
         "</div></div>\r\n"},
        {"apply buttons in a read-only part",
         [](CHtmlWriter &w) {
             w.BeginReadOnlyPart();
             const std::string text = "Wipe";
             // Without a modification the read-only part gets no buttons at all, only the end of
             // the panel. After the warning banner the apply button returns, but the "Wipe" button
             // stays away.
             w.WriteApplyButtons(&text);
             w.WriteWarningBanner("m");
             w.WriteApplyButtons(&text);
         },
         "<input type=hidden name=\"f0\" value=\"info\">\r\n</div></div>\r\n"
         "<div class=\"warn\" class=\"excol\">m</div>\r\n<hr></hr>\r\n"
         "<input name=\"b1\" tabindex=\"1\" type=\"submit\" class=\"excol\" value=\"Apply "
         "Changes\"> </div></div>\r\n"},
    };
    for (const Case &c : cases) {
        // A new writer for each case, since tabs, error marks and the read-only state live in the
        // writer and would leak into the next case.
        CHtmlWriter w = plainWriter();
        EXPECT_EQ(body(w, c.action), c.expected) << c.what;
    }
}

// Follows one writer through its states: closed, open, stored.
TEST(HtmlWriter, PageFrameHeadAndStore)
{
    CPageStore store;
    CHtmlWriter w(&store);
    w.SetBaseUrl(Base);
    // Output without an open page is dropped, and closing then fails and stores nothing.
    w.HtmlPrintf("%s", "nothing while closed");
    EXPECT_FALSE(w.ClosePage());
    EXPECT_FALSE(store.Get("a.htm"));

    // The second argument goes into the comment at the top of the head, escaped like other text.
    ASSERT_TRUE(w.OpenPage("a.htm", "http://x/<y>"));
    EXPECT_TRUE(w.ClosePage());
    // A copy, because more pages are written to the store further down.
    const std::string page = *store.Get("a.htm");
    const std::string head = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\"\r\n"
                             "\"http://www.w3.org/TR/REC-html40/loose.dtd\">\r\n"
                             "<!-- saved from url=(0018)http://x/&lt;y&gt; -->\r\n"
                             "<html>\r\n<head>\r\n<title>tarnell Stelvane</title>\r\n"
                             "<meta http-equiv=\"expires\" content=\"0\">\r\n"
                             "<style type=\"text/css\">\r\n<!--\r\n" +
                             std::string(CHtmlWriter::BuiltInStyleSheet);
    // Fatal on purpose: the next check cuts the page at the head's length, which is only
    // meaningful when the head matched.
    ASSERT_EQ(page.substr(0, head.size()), head);
    // This writer was not told to use resources, so the picture address here and the script
    // address further down are left out.
    const std::string tail =
        "div.treenode{ margin:0; padding:3px 0 2px 16px; background: url() no-repeat 0% "
        "0%;border:none; }\r\n";
    EXPECT_EQ(page.substr(head.size(), tail.size()), tail);
    // Compared from the back of the page, so whatever lies between the tree rule above and this
    // part is not checked here.
    const std::string end =
        "visibility:hidden;  } \r\n//-->\r\n</style>\r\n"
        "<script type=\"text/javascript\" src=\"\"></script>\r\n</head>\r\n"
        "<body id=\"back\" onload=\"main();\">\r\n"
        "<div id=\"btooltip\" class=\"btooltip\"></div> \r\n"
        "<form action=\"" +
        Base + "a.htm\" method=post enctype=\"text/plain\">\r\n</form>\r\n</body>\r\n</html>\r\n";
    EXPECT_EQ(page.substr(page.size() - end.size()), end);
    // The built-in sheet is the design's 31 rules, one a line.
    EXPECT_EQ(
        std::count(CHtmlWriter::BuiltInStyleSheet,
                   CHtmlWriter::BuiltInStyleSheet + std::strlen(CHtmlWriter::BuiltInStyleSheet),
                   '\n'),
        31);

    // The message page, and nothing stored for a page that cannot be opened.
    ASSERT_TRUE(w.WriteMessagePage("b.htm", nullptr));
    // A null text gives the default message; the form's end right behind it shows that the page
    // was completed.
    EXPECT_NE(store.Get("b.htm")->find("<b>collecting configuration data ...</b>\r\n</form>"),
              std::string::npos);
    const std::string text = "<x>";
    EXPECT_FALSE(w.WriteMessagePage("", &text));
}

// One writer opens the same page several times. Each OpenPage writes the head anew, so it picks up
// the resources and the state of the include folder at that moment.
TEST(HtmlWriter, ResourcesLogoTableAndIncludeFolder)
{
    CHtmlWriter w = plainWriter();
    // Has to come before OpenPage, which already writes the style sheet, the script address and
    // the logo table.
    w.UseBuiltInResources();
    ASSERT_TRUE(w.OpenPage("a.htm"));
    const std::string &page = w.pageBytes();
    // The table follows the body tag directly, and every picture is addressed through the base
    // address.
    const std::string logo =
        "<body id=\"back\" onload=\"main();\">\r\n<div id=\"logo\">\r\n"
        "  <table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\r\n"
        "    <tr>\r\n"
        "      <td width=\"180\" background=\"" +
        Base + "bg_logos.gif\"><img src=\"" + Base +
        "logo_rfid.gif\" width=\"180\" height=\"82\"></td>\r\n"
        "      <td id=\"logoarea\" background=\"" +
        Base +
        "bg_logos.gif\"><div id=\"tooltips\" style=\"text-align:center;vertical-align:middle\">"
        "<noscript>Please consider to enable JavaScript to enhance usability.</noscript></div>"
        "&nbsp;</td>\r\n"
        "      <td width=\"140\"><img src=\"" +
        Base +
        "logo_tarnell.gif\" width=\"140\" height=\"82\"></td>\r\n"
        "    </tr>\r\n  </table>\r\n</div>\r\n";
    EXPECT_NE(page.find(logo), std::string::npos);
    EXPECT_NE(page.find("background: url(" + Base + "treewire.gif) repeat-y"), std::string::npos);
    EXPECT_NE(page.find("src=\"" + Base + "stelvane.js\""), std::string::npos);

    // A style sheet in the include folder replaces every built-in rule; an
    // empty one does not count.
    const QString folder = testsupport::freshDir(QStringLiteral("htmlincl"));
    // From now on OpenPage looks into this folder for a style sheet.
    w.SetIncludeFolder(folder.toStdString());
    QFile css(folder + "/stelvane.css");
    // Opening for writing and closing at once leaves a file of zero bytes.
    ASSERT_TRUE(css.open(QIODevice::WriteOnly));
    css.close();
    ASSERT_TRUE(w.OpenPage("a.htm"));
    // The rule for "#back" serves as the sign that the built-in sheet was written.
    EXPECT_NE(w.pageBytes().find("#back{"), std::string::npos);
    ASSERT_TRUE(css.open(QIODevice::WriteOnly));
    css.write("body{}");
    // Closing flushes the text to disk, so the next OpenPage finds a file that is not empty.
    css.close();
    ASSERT_TRUE(w.OpenPage("a.htm"));
    // The link is made of the base address and the folder's name, not of its path on disk.
    EXPECT_NE(w.pageBytes().find("<style type=\"text/css\">\r\n<!--\r\n  @import url(" + Base +
                                 "htmlincl/stelvane.css);\r\n//-->\r\n</style>\r\n"),
              std::string::npos);
    EXPECT_EQ(w.pageBytes().find("#back{"), std::string::npos);
    // The tree rules are written behind the built-in sheet, so they need a check of their own.
    EXPECT_EQ(w.pageBytes().find("treenode"), std::string::npos);
}
