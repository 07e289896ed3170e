/*
 * Builds HTML form pages in memory and hands each finished page to a page store. Opening a page
 * clears the buffer and writes the head and the form start; the widget methods then append to it,
 * and closing adds the end tags and stores the text. All output passes an open flag, so calls made
 * while no page is open add nothing. Flags kept between calls shape the markup: read-only mode
 * turns inputs into plain text, group mode puts several inputs into one table cell, and the error
 * and modified flags decide which buttons appear at the end. Fields belong in a section, sections
 * in a tab panel, and tabs are queued before they are written.
 */
#include "CHtmlWriter.h"

#include "CPageStore.h"

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {
// Indexed by the Resource value, so the order here must follow that enumeration.
const char *const ResourceNames[CHtmlWriter::ResourceCount] = {
    "bg_logos.gif", "logo_tarnell.gif", "logo_rfid.gif", "treewire.gif",
    "treetail.gif", "treenode.gif",     "stelvane.js",
};
} // namespace

// Used only when no stylesheet file is found in the include folder. The ids and classes in it are
// the ones the widget methods write, so renaming one means changing both places.
const char *const CHtmlWriter::BuiltInStyleSheet =
    "#back{ BACKGROUND-COLOR:#EFEFEF; }\r\n"
    "#logo{ text-align:right; }\r\n"
    "hr{ COLOR:#000000; }\r\n"
    "button { BORDER:none; BACKGROUND-COLOR:#FFFF45; }\r\n"
    "input{ BORDER:none; BACKGROUND-COLOR:#FFFFFF; }\r\n"
    "checkbox{ BORDER:none; BACKGROUND-COLOR:#E0E0E0; }\r\n"
    "td {color:#000000; font-family: Verdana, Arial, Helvetica, sans-serif; font-size:11px; "
    "font-weight:normal; text-decoration:none; }\r\n"
    ".usrbut{ border:1px solid #000000; width:16em; overflow:visible; }\r\n"
    "select{ BORDER:solid thin #FF00FF; BACKGROUND-COLOR:#FFFFFF; }\r\n"
    "#on{ BORDER:none; BACKGROUND-COLOR:#E0E0E0; }\r\n"
    "#off{ BORDER:none; BACKGROUND-COLOR:#EFEFEF; }\r\n"
    "#hide{ BORDER:none; BACKGROUND-COLOR:#EFEFEF; COLOR:#EFEFEF; font-size:0pt; }\r\n"
    "#tabdiv{ border:thin solid #404040; BACKGROUND-COLOR:#E0E0E0; }\r\n"
    "#inside{ margin:12pt }\r\n"
    "#tabon { BORDER:THIN SOLID #404040; BACKGROUND-COLOR:#E0E0E0; border-bottom-width:0pt; }\r\n"
    "#taboff{ BORDER:THIN SOLID #C0C0C0; BACKGROUND-COLOR:#EFEFEF; border-bottom-width:0pt; }\r\n"
    "th.label { text-align:right; padding-right:8px; font-family: Verdana, Arial, Helvetica, "
    "sans-serif; font-size:10px;}\r\n"
    "td.input { BORDER:1px SOLID #C0C0C0; }\r\n"
    "#err { BACKGROUND-COLOR:#DC1F5D; border-color:#DC1F5D; font-family: Verdana, Arial, "
    "Helvetica, sans-serif; font-size:11px; color:#FFFFFF;} \r\n"
    "#ok  { BACKGROUND-COLOR:#009D69; border-color:#009D69; font-family: Verdana, Arial, "
    "Helvetica, sans-serif; font-size:11px; color:#FFFFFF;} \r\n"
    "h3{ margin:4px; BACKGROUND-COLOR:#FFFFFF; font-family: Verdana, Arial, Helvetica, "
    "sans-serif; font-size:14px; color:#008E52; padding-left:4px;}\r\n"
    "#ignerr { padding-left:2cm; } \r\n"
    "#hdf1{ width:30%; padding:8px; font-family: Verdana, Arial, Helvetica, sans-serif; "
    "font-size:15px; BORDER:2px SOLID #C0C0C0; }\r\n"
    "#hdf2{ width:40%; padding:8px; font-family: Verdana, Arial, Helvetica, sans-serif; "
    "font-size:13px; BORDER:2px SOLID #C0C0C0; }\r\n"
    "#hdf3{ width:30%; padding:8px; font-family: Verdana, Arial, Helvetica, sans-serif; "
    "font-size:11px; BORDER:2px SOLID #C0C0C0; }\r\n"
    "div.err{ width:100%; BACKGROUND-COLOR:#DC1F5D; BORDER:2px SOLID #000000; } \r\n"
    "div.warn{ width:100%; BACKGROUND-COLOR:#DC1F5D; font-family: Verdana; font-size:10px; "
    "color:#FFFFFF; padding-left:3px; padding-bottom: 2px; text-align: center;} \r\n"
    ".Check, .Radio { background-color:#E0E0E0; border:1px solid #DDDDDD; }\r\n"
    ".excol{ BACKGROUND-COLOR:#DC1F5D;}\r\n"
    "#spc{ width:100%; font-size:8px; }\r\n"
    "#warn{ BACKGROUND-COLOR:#DC1F5D; font-family: Verdana; font-size:13px; color:#FFFFFF; "
    "padding-left:3px; text-align: center;}\r\n";

const char *CHtmlWriter::ResourceName(Resource resource)
{
    // A value outside the table gives an empty string instead of reading past the end.
    return resource < ResourceCount ? ResourceNames[resource] : "";
}

CHtmlWriter::CHtmlWriter(CPageStore *store)
    : m_store(store)
{}

// The addresses are put together once, from the base URL as it is now; a later change of the base
// needs another call. Nothing is inserted between the parts, so the base must bring its own
// trailing slash.
void CHtmlWriter::UseBuiltInResources()
{
    for (int r = 0; r < ResourceCount; ++r)
        m_resourceUrls[r] = m_baseUrl + ResourceNames[r];
}

void CHtmlWriter::SetResourceUrl(Resource resource, const std::string &url)
{
    if (resource < ResourceCount)
        m_resourceUrls[resource] = url;
}

// Works in a single pass, so the ampersands it adds are not escaped again. Text must go through it
// just once, as a second call would make the escapes themselves visible. Both kinds of quote are
// covered, so results also fit inside attribute values.
std::string CHtmlWriter::Escape(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

void CHtmlWriter::write(const std::string &text)
{
    // The one gate for output: text is dropped while no page is open, so most widget methods need
    // no check of their own.
    if (m_open)
        m_page += text;
}

// Formats in two passes, the first only to learn the length, so the text has no size limit of its
// own. The arguments are not escaped; callers must do that for text that is not markup.
void CHtmlWriter::HtmlPrintf(const char *format, ...)
{
    if (!m_open)
        return;
    va_list args;
    va_start(args, format);
    // The first pass uses up the argument list, so the second needs its own copy, taken
    // beforehand.
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n > 0) {
        // The length leaves out the terminator: for abc it is 3, the buffer gets 4 bytes, and the
        // resize cuts it back to 3 so that no zero byte lands in the page.
        std::string buffer(std::size_t(n) + 1, '\0');
        std::vsnprintf(buffer.data(), buffer.size(), format, again);
        buffer.resize(std::size_t(n));
        m_page += buffer;
    }
    va_end(again);
}

void CHtmlWriter::WriteRaw(const std::string &markup)
{
    write(markup);
}

// --- page frame ---------------------------------------------------------------

bool CHtmlWriter::OpenPage(const std::string &name, const std::string &savedFromUrl)
{
    // A page still open is dropped unfinished: pages are only ever shown whole.
    ClosePageFile();
    // An empty name is refused only after the previous page has been dropped, so a failed call
    // leaves no page open.
    if (name.empty())
        return false;
    m_page.clear();
    m_pageName = name;
    // Must be set before the head is written, because write ignores text while the page is closed.
    m_open = true;
    WriteHtmlHead(PageTitle, savedFromUrl);
    BeginForm(PageUrl(name));
    return true;
}

bool CHtmlWriter::ClosePage()
{
    if (!m_open)
        return false;
    // The form end and the foot have to be written while the page still counts as open; only then
    // is the flag lowered and the text passed on.
    EndForm();
    WriteHtmlFoot();
    m_open = false;
    // Without a store the page is still closed and reported as done; its text stays in the buffer
    // until the next OpenPage.
    if (m_store)
        m_store->Put(m_pageName, m_page);
    return true;
}

void CHtmlWriter::ClosePageFile()
{
    // Only the flag changes. Nothing is stored, and the text left in the buffer is cleared by the
    // next OpenPage.
    m_open = false;
}

bool CHtmlWriter::WriteMessagePage(const std::string &name, const std::string *text)
{
    if (!OpenPage(name))
        return false;
    // A null text selects the built-in waiting message; a given text is escaped.
    write("<b>" + (text ? Escape(*text) : std::string("collecting configuration data ...")) +
          "</b>\r\n");
    return ClosePage();
}

void CHtmlWriter::WriteHtmlHead(const std::string &title, const std::string &savedFromUrl)
{
    // Both flags gather what happens on one page and are read by WriteApplyButtons, so they start
    // afresh with each head.
    m_errorSeen = false;
    m_modified = false;
    write("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\"\r\n"
          "\"http://www.w3.org/TR/REC-html40/loose.dtd\">\r\n");
    if (!savedFromUrl.empty()) {
        // The count is of the characters written, after escaping.
        const std::string url = Escape(savedFromUrl);
        char length[16];
        // At least four digits are written: an address of 23 characters gives 0023.
        std::snprintf(length, sizeof length, "%04u", unsigned(url.size()));
        write(std::string("<!-- saved from url=(") + length + ")" + url + " -->\r\n");
    }
    write("<html>\r\n<head>\r\n");
    if (!title.empty())
        write("<title>" + Escape(title) + "</title>\r\n");
    write("<meta http-equiv=\"expires\" content=\"0\">\r\n");
    const std::string css = GetStylesheetUrl();
    write("<style type=\"text/css\">\r\n<!--\r\n");
    // A stylesheet file replaces everything in the other branch, including the tree and tab rules,
    // so it has to supply all of those itself.
    if (!css.empty()) {
        write("  @import url(" + Escape(css) + ");\r\n");
    } else {
        write(BuiltInStyleSheet);
        const std::string node = Escape(m_resourceUrls[TreeNode]);
        // Inner and last nodes share one image; the difference in the drawn tree comes from the
        // treewire and treetail rules, where the wire repeats downwards and the tail is drawn
        // once.
        write("div.treenode{ margin:0; padding:3px 0 2px 16px; background: url(" + node +
              ") no-repeat 0% 0%;border:none; }\r\n");
        write("div.tailnode{ margin:0; padding:3px 0 2px 16px; background: url(" + node +
              ") no-repeat 0% 0%;border:none; }\r\n");
        write("div.treewire{ margin:0 0 0 14px; padding:0 0 2px 2px; background: url(" +
              Escape(m_resourceUrls[TreeWire]) + ") repeat-y 0% 0%; border:none; }\r\n");
        write("div.treetail{ margin:0 0 0 14px; padding:0 0 2px 2px; background: url(" +
              Escape(m_resourceUrls[TreeTail]) + ") no-repeat 0% 0%; border:none; }\r\n");
        write("input.taboff { BORDER:2px SOLID #C0C0C0; BACKGROUND-COLOR:#EFEFEF; margin:0px; "
              "border-bottom-width:0px; border-right-width:0px;  } \r\n"
              "input.taboffL { BORDER:2px SOLID #C0C0C0; BACKGROUND-COLOR:#EFEFEF; margin:0px; "
              "border-bottom-width:0px;  } \r\n"
              "input.tabon { BORDER:2px SOLID #404040; BACKGROUND-COLOR:#E0E0E0; "
              "border-bottom-color:#E0E0E0; margin:0px; border-bottom-width:4px;  } \r\n"
              "div.btooltip { position:absolute; top:1px; left:1px; width:0px; height:0px; "
              "text-align:center; vertical-align:middle; visibility:hidden; border:none;  } \r\n"
              "input.goleft { BORDER:2px SOLID #EFEFEF; BACKGROUND-COLOR:#EFEFEF; "
              "border-bottom-color:#EFEFEF; border-bottom-width:1px; margin-bottom:1px; "
              "width:0px; background-image:url(tarnell_Stelvane_5.gif); "
              "background-repeat:no-repeat; background-position:center; visibility:hidden;  } "
              "\r\n"
              "input.gorght { BORDER:2px SOLID #EFEFEF; BACKGROUND-COLOR:#EFEFEF; "
              "border-bottom-color:#EFEFEF; border-bottom-width:1px; margin-bottom:1px; "
              "width:0px; background-image:url(tarnell_Stelvane_4a.gif); "
              "background-repeat:no-repeat; background-position:center; visibility:hidden;  } "
              "\r\n");
    }
    write("//-->\r\n</style>\r\n");
    write("<script type=\"text/javascript\" src=\"" + Escape(m_resourceUrls[PageScript]) +
          "\"></script>\r\n");
    // The page calls main when loaded but does not define it, so the page script has to provide
    // it.
    write("</head>\r\n<body id=\"back\" onload=\"main();\">\r\n");
    WriteLogoTable();
    write("<div id=\"btooltip\" class=\"btooltip\"></div> \r\n");
}

void CHtmlWriter::WriteLogoTable()
{
    const std::string background = GetLogoBackgroundUrl();
    const std::string side = GetSideLogoUrl();
    const std::string maker = GetMakerLogoUrl();
    // The logo bar is all or nothing: if one of the three images has no address, the whole table
    // is left out.
    if (background.empty() || side.empty() || maker.empty())
        return;
    write("<div id=\"logo\">\r\n"
          "  <table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\r\n"
          "    <tr>\r\n");
    write("      <td width=\"180\" background=\"" + Escape(background) + "\"><img src=\"" +
          Escape(side) + "\" width=\"180\" height=\"82\"></td>\r\n");
    write("      <td id=\"logoarea\" background=\"" + Escape(background) +
          "\"><div id=\"tooltips\" style=\"text-align:center;vertical-align:middle\"><noscript>"
          "Please consider to enable JavaScript to enhance usability.</noscript></div>&nbsp;</"
          "td>\r\n");
    write("      <td width=\"140\"><img src=\"" + Escape(maker) +
          "\" width=\"140\" height=\"82\"></td>\r\n");
    write("    </tr>\r\n  </table>\r\n</div>\r\n");
}

void CHtmlWriter::WriteHtmlFoot()
{
    write("</body>\r\n</html>\r\n");
}

void CHtmlWriter::BeginForm(const std::string &action)
{
    // Each form starts out editable. Read-only mode, once begun, lasts until the next form.
    m_readOnly = false;
    // With the text/plain encoding a browser posts the fields as name=value lines, so whatever
    // receives the form must parse that layout.
    write("<form action=\"" + Escape(action) + "\" method=post enctype=\"text/plain\">\r\n");
}

void CHtmlWriter::EndForm()
{
    write("</form>\r\n");
}

void CHtmlWriter::WriteDeviceHeader(const std::string &name, uint32_t serial,
                                    const std::string &text)
{
    write("<table width=100%><td>\r\n");
    // The three ids pick the stylesheet rules that divide the width into 30, 40 and 30 percent.
    write("<th id=hdf1>" + Escape(name) + "</th>\r\n");
    write("<th id=hdf2>SN:" + std::to_string(serial) + "</th>\r\n");
    write("<th id=hdf3>" + Escape(text) + "</th>\r\n");
    write("</td></table>\r\n");
}

// Only shows the text. It does not set the error flag, so it does not bring up the skip checkbox;
// SetFieldError does that.
void CHtmlWriter::WriteErrorBanner(const std::string &text)
{
    write("<div class=\"err\">&nbsp;&nbsp;" + Escape(text) + "</div>\r\n");
}

void CHtmlWriter::WriteWarningBanner(const std::string &text)
{
    if (!m_open)
        return;
    // Besides showing a text, a warning marks the page as modified, which highlights the apply
    // button and keeps it available in read-only mode. The check above stops a call without an
    // open page from setting the flag.
    m_modified = true;
    // The warning is one of the program's own texts, written as it stands.
    write("<div class=\"warn\" class=\"excol\">" + text + "</div>\r\n");
}

void CHtmlWriter::WriteSpacer()
{
    write("<div id=spc></div>\r\n");
}

void CHtmlWriter::WriteRule()
{
    write("<hr></hr>\r\n");
}

// --- tabs ---------------------------------------------------------------------

void CHtmlWriter::AddTab(const std::string &name, const std::string &label, bool active)
{
    // Kind 2 is the active tab and 1 any other. Tabs are only queued here, so they can be added
    // before the page is opened.
    m_tabs.push_back({name, label, active ? 2 : 1});
}

void CHtmlWriter::WriteTabs()
{
    write("<table border=0 cellspacing=0 cellpadding=0><tr>\r\n");
    // The first submit button of the form: Enter in a text field posts it.
    WriteHiddenButton("p0", "Ok");
    // Tabs appear in the order they were added; the queue is then cleared so that they do not turn
    // up again on the next page.
    for (const Tab &tab : m_tabs)
        WriteTab(tab.name, tab.label, tab.kind == 2);
    write("</tr></table>\r\n");
    ClearTabs();
}

void CHtmlWriter::WriteTab(const std::string &name, const std::string &label, bool active)
{
    // The same word forms both ids: the button gets on or off, and its cell tabon or taboff, each
    // with its own stylesheet rule.
    const std::string id = active ? "on" : "off";
    write("<th id=tab" + id + ">");
    write("<input name=\"" + Escape(name) + "\" type=\"submit\" value=\"" + Escape(label) +
          "\" id=\"" + id + "\">");
    write("</th>\r\n");
}

void CHtmlWriter::WriteHiddenButton(const std::string &name, const std::string &value)
{
    write("<th id=hide>");
    // This is a real submit button that the stylesheet hides by giving it the background colour
    // and a zero font size. An input of type hidden could not act as the form's default button.
    write("<input name=\"" + Escape(name) + "\" type=\"submit\" value=\"" + Escape(value) +
          "\" id=\"hide\">");
    write("</th>\r\n");
}

// --- panel, sections, rows ----------------------------------------------------

void CHtmlWriter::BeginTabPanel()
{
    write("<div id=\"tabdiv\"><div id=\"inside\">\r\n");
    // Starting at zero keeps the rule away from the first section and lets EndSection know that no
    // table is open yet.
    m_sectionCount = 0;
}

// Closes the last section itself, so the caller must leave that one open. The two end tags match
// the two blocks from BeginTabPanel. A panel ends either here or in WriteApplyButtons, not in
// both.
void CHtmlWriter::EndTabPanel(const std::vector<Button> &buttons)
{
    EndSection();
    if (!buttons.empty()) {
        WriteRule();
        for (const Button &button : buttons)
            WriteActionButton(button.name, button.value, button.highlight);
    }
    write("</div></div>\r\n");
}

void CHtmlWriter::WriteApplyButtons(const std::string *resetText)
{
    EndSection();
    // A read-only page without changes gets no buttons at all; with changes it gets the apply
    // button but no reset.
    if (m_readOnly) {
        if (!m_modified) {
            write("</div></div>\r\n");
            return;
        }
        WriteRule();
        WriteActionButton("b1", "Apply Changes", true);
    } else {
        WriteRule();
        // On an editable page the apply button is always there and the modified flag only
        // highlights it.
        WriteActionButton("b1", "Apply Changes", m_modified);
        // A null text gives the standard reset button, an empty one leaves the button out, and any
        // other text becomes its caption.
        if (!resetText)
            WriteSubmitButton("b2", "Reset ALL (factory settings)", std::string());
        else if (!resetText->empty())
            WriteSubmitButton("b2", *resetText, std::string());
    }
    // The checkbox also appears when skipping is already on and no error was seen; otherwise the
    // user would have no way to turn it off again.
    if (m_errorSeen || skipErrors) {
        write("<span id=\"ignerr\"> </span>\r\n");
        write(std::string("<input type=\"checkbox\" name=\"f0\" ") +
              (skipErrors ? "checked " : "") + "value=\"ignerr\">skip error checking\r\n");
    }
    write("</div></div>\r\n");
}

void CHtmlWriter::BeginSection(const std::string &title)
{
    // The count only ever grows within a panel, so it tells whether a section came before, not
    // whether one is open. The previous table must therefore be closed with EndSection first, and
    // just once per section.
    if (m_sectionCount)
        WriteRule();
    if (!title.empty())
        write("<h3>" + Escape(title) + "</h3>\r\n");
    write("<table>\r\n");
    ++m_sectionCount;
}

void CHtmlWriter::EndSection()
{
    if (m_sectionCount)
        write("</table>\r\n");
}

void CHtmlWriter::BeginField(const std::string &label)
{
    // A field written before any section gets an untitled one, so its row always has a table
    // around it.
    if (!m_sectionCount)
        BeginSection(std::string());
    BeginFieldCell(label);
}

void CHtmlWriter::BeginFieldCell(const std::string &label)
{
    // Inside a group no new row is started and the label is ignored here; EndField writes it after
    // the input instead.
    if (m_groupMode) {
        // The count is raised even when no separator is wanted. It is tested before the increase,
        // so the first item gives 0 and no line breaks, and the second gives 1 and is set apart.
        if (m_groupItems++ && m_groupSeparate)
            write("<br><br>\r\n");
        return;
    }
    write("<tr><th class=\"label\"" + errId() + ">" + Escape(label) + "</th>\r\n");
    write("<td class=\"input\"" + errId() + ">");
}

// Finishes what BeginField or BeginFieldCell started. The suffix was escaped when it was appended,
// so it is written as it is.
void CHtmlWriter::EndField(const std::string &label)
{
    if (m_groupMode) {
        write(m_fieldSuffix);
        if (!label.empty())
            write(m_fieldError ? "<span id=\"err\">" + Escape(label) + "</span>" : Escape(label));
    } else {
        write(m_fieldSuffix + "</td>\r\n</tr>\r\n");
    }
    // Suffix and error mark apply to one field only. Both must be set before the input method is
    // called, since that method runs through to this point.
    m_fieldSuffix.clear();
    m_fieldError = false;
}

void CHtmlWriter::BeginFieldGroup(const std::string &label, bool separate)
{
    // The row is opened before group mode is switched on, as BeginField would otherwise skip the
    // row and its label.
    BeginField(label);
    m_groupMode = true;
    m_groupItems = 0;
    m_groupSeparate = separate;
}

void CHtmlWriter::EndFieldGroup()
{
    // Group mode goes off first, so that EndField closes the shared cell and row.
    m_groupMode = false;
    EndField(std::string());
}

void CHtmlWriter::AppendFieldSuffix(const std::string &text)
{
    m_fieldSuffix += Escape(text);
}

void CHtmlWriter::SetFieldError(bool flag)
{
    m_fieldError = flag;
    // Clearing the mark for a field does not clear the page-wide flag: one faulty field is enough
    // to offer the skip checkbox.
    if (flag)
        m_errorSeen = true;
}

void CHtmlWriter::BeginRow()
{
    write("<tr>");
}

void CHtmlWriter::EndRow()
{
    write("</tr>\r\n");
}

bool CHtmlWriter::BeginReadOnlyPart()
{
    // The hidden f0 field goes into a form once; a repeated call writes nothing and returns false.
    if (m_readOnly)
        return false;
    WriteHidden("f0", "info");
    m_readOnly = true;
    return true;
}

// --- inputs -------------------------------------------------------------------

void CHtmlWriter::WriteTextInput(const std::string &name, const std::string &label,
                                 const std::string &value, unsigned size)
{
    BeginField(label);
    if (m_readOnly) {
        write(Escape(value) + " \r\n");
    } else {
        std::string input = "<input name=\"" + Escape(name) + "\" value=\"" + Escape(value) + "\"";
        // A size of zero leaves out both attributes, so the length is not limited. A size of 8
        // sets the visible width and the maximum length to 8.
        if (size)
            input += " size=" + std::to_string(size) + " maxlength=" + std::to_string(size);
        write(input + errId() + ">\r\n");
    }
    EndField(label);
}

void CHtmlWriter::WriteRadioGroup(const std::string &name, const std::string &label,
                                  const std::vector<std::string> &options, unsigned selected,
                                  const std::string &separator)
{
    BeginField(label);
    // Options are numbered from 1, both for the selection and for the posted value. A selection of
    // 0, or one beyond the last option, leaves every button unchecked.
    for (unsigned i = 1; i <= options.size(); ++i) {
        const std::string &text = options[i - 1];
        if (m_readOnly) {
            if (i == selected)
                write(Escape(text) + " ");
            continue;
        }
        write(std::string("<input type=radio ") + (i == selected ? "checked " : "") + "name=\"" +
              Escape(name) + "\" value=\"" + std::to_string(i) + "\">" + Escape(text) + " ");
        // The separator is written as markup, without escaping, and only between options.
        // WriteRadioList relies on this to pass a line break.
        if (i < options.size())
            write(separator);
    }
    EndField(label);
}

void CHtmlWriter::WriteRadioList(const std::string &name, const std::string &label,
                                 const std::vector<std::string> &options, unsigned selected)
{
    WriteRadioGroup(name, label, options, selected, "<br>\r\n");
}

void CHtmlWriter::WriteSelect(const std::string &name, const std::string &label,
                              const std::vector<std::string> &options, unsigned selected,
                              unsigned size, bool multiple)
{
    BeginField(label);
    if (!m_readOnly)
        write("<select name=\"" + Escape(name) + "\" " + (multiple ? "multiple " : "") +
              "size=" + std::to_string(size) + ">\r\n");
    bool first = true;
    for (unsigned i = 1; i <= options.size(); ++i) {
        const std::string &option = options[i - 1];
        // A leading star marks an option as selected in addition to the numbered one, and is not
        // shown. With A, *B, C and a selection of 3, both B and C are selected. An option whose
        // text really begins with a star needs two.
        const bool starred = !option.empty() && option[0] == '*';
        const std::string text = Escape(starred ? option.substr(1) : option);
        const bool isSelected = starred || i == selected;
        if (m_readOnly) {
            if (isSelected) {
                // In read-only mode the selected options are joined by commas, and nothing is
                // written for the others.
                write((first ? "" : ", ") + text + " ");
                first = false;
            }
            continue;
        }
        write(std::string("<option ") + (isSelected ? "selected " : "") + " value=\"" +
              std::to_string(i) + "\">" + text + "\r\n");
    }
    if (!m_readOnly)
        write("</select>\r\n");
    EndField(label);
}

void CHtmlWriter::WriteCheckbox(const std::string &name, const std::string &label, bool checked,
                                const std::string &text)
{
    // In a group the caption is the label and the text stands beside the box.
    const std::string &fieldLabel = m_groupMode ? text : label;
    const std::string &caption = m_groupMode ? label : text;
    // Outside a group this label goes into the left cell. Inside one, BeginField ignores it and
    // EndField writes it after the box, so both calls must get the same text.
    BeginField(fieldLabel);
    if (m_readOnly)
        write(std::string("[") + (checked ? 'X' : '_') + "] " + Escape(caption) + " \r\n");
    else
        write("<input type=\"checkbox\" name=\"" + Escape(name) + "\" " +
              (checked ? "checked " : "") + "value=\"1\">" + Escape(caption) + "\r\n");
    EndField(fieldLabel);
}

void CHtmlWriter::WriteUserButton(unsigned number, const std::string &value, bool highlight,
                                  const std::string &label)
{
    // Leaves before BeginField, so a read-only page does not get an empty row where the button
    // would be.
    if (m_readOnly)
        return;
    BeginField(label);
    // The number becomes part of the posted name: button 3 is sent as u3.
    write("<input name=\"u" + std::to_string(number) + "\" class=\"usrbut\" type=\"submit\"" +
          (highlight ? " class=\"excol\"" : "") + " value=\"" + Escape(value) + "\"> ");
    EndField(label);
}

void CHtmlWriter::WriteHidden(const std::string &name, const std::string &value)
{
    write("<input type=hidden name=\"" + Escape(name) + "\" value=\"" + Escape(value) + "\">\r\n");
}

void CHtmlWriter::WriteActionButton(const std::string &name, const std::string &value,
                                    bool highlight)
{
    // A positive tab index puts these buttons ahead of inputs without one when the user moves with
    // the Tab key.
    write("<input name=\"" + Escape(name) + "\" tabindex=\"1\" type=\"submit\"" +
          (highlight ? " class=\"excol\"" : "") + " value=\"" + Escape(value) + "\"> ");
}

// Unlike WriteActionButton this sets no tab index and has no highlight, which suits secondary
// buttons such as the reset. An empty image address leaves out the style attribute.
void CHtmlWriter::WriteSubmitButton(const std::string &name, const std::string &value,
                                    const std::string &imageUrl)
{
    std::string button =
        "<input name=\"" + Escape(name) + "\" type=\"submit\" value=\"" + Escape(value) + "\"";
    if (!imageUrl.empty())
        button += "             style=\"background-image:url(" + Escape(imageUrl) + ");\"";
    write(button + "> ");
}

void CHtmlWriter::WriteTextRow(const std::string &label, const std::string &text)
{
    write("<table>\r\n");
    // The row brings its own table, so it uses BeginFieldCell: BeginField might open a section,
    // and that table would then be left for EndSection to close.
    BeginFieldCell(label);
    write(Escape(text) + "\r\n");
    EndField(label);
    write("</table>\r\n");
}

void CHtmlWriter::WriteCheckRow(const std::string &name, const std::string &label, bool checked,
                                const std::string &text)
{
    write("<table>\r\n");
    // Builds its own table as WriteTextRow does. The label and text do not change places here, in
    // contrast to WriteCheckbox in a group.
    BeginFieldCell(label);
    if (m_readOnly)
        write(std::string("[") + (checked ? 'X' : '_') + "] " + Escape(text) + " \r\n");
    else
        write("<input type=\"checkbox\" name=\"" + Escape(name) + "\" " +
              (checked ? "checked " : "") + "value=\"1\">" + Escape(text) + "\r\n");
    EndField(label);
    write("</table>\r\n");
}

// --- resources ----------------------------------------------------------------

std::string CHtmlWriter::FindIncludeFileUrl(const std::string &name) const
{
    // Looks on the disk at each call, so a file added to or removed from the folder takes effect
    // with the next page written.
    if (m_includeFolder.empty())
        return {};
    std::error_code error;
    const std::filesystem::path path = std::filesystem::path(m_includeFolder) / name;
    // The error code variants report problems without throwing; an unreadable or missing file
    // simply counts as not found.
    if (!std::filesystem::is_regular_file(path, error))
        return {};
    const auto size = std::filesystem::file_size(path, error);
    // An empty file is treated like a missing one, so the built-in style sheet is still used if
    // stelvane.css has no content.
    if (error || size == 0)
        return {};
    // The address always has htmlincl as its folder, whatever the include folder is called on the
    // disk, so requests for that path must be served from there.
    return m_baseUrl + "htmlincl/" + name;
}

std::string CHtmlWriter::GetLogoBackgroundUrl() const
{
    // An address that has been set takes precedence; the include folder is only searched when
    // there is none. The other two logos follow the same order.
    return m_resourceUrls[LogoBackground].empty() ? FindIncludeFileUrl("bg_logos.gif")
                                                  : m_resourceUrls[LogoBackground];
}

std::string CHtmlWriter::GetMakerLogoUrl() const
{
    return m_resourceUrls[MakerLogo].empty() ? FindIncludeFileUrl("logo_tarnell.gif")
                                             : m_resourceUrls[MakerLogo];
}

std::string CHtmlWriter::GetSideLogoUrl() const
{
    return m_resourceUrls[SideLogo].empty() ? FindIncludeFileUrl("logo_rfid.gif")
                                            : m_resourceUrls[SideLogo];
}

std::string CHtmlWriter::GetStylesheetUrl() const
{
    // The stylesheet has no address to set, so a file in the include folder is the only way to
    // replace the built-in one.
    return FindIncludeFileUrl("stelvane.css");
}
