#pragma once

// The HTML page writer: writes the program's pages (one page at a time, in
// one go from OpenPage to ClosePage) with the page head, the style sheet, one
// form that posts text/plain back to the page's own URL, tabs, sections of
// labelled rows, inputs and the action buttons. Every line ends in CR LF.
//
// Pages live in memory: ClosePage hands the finished bytes to the page store
// under the page's name, and the view's loopback server serves them. Every
// text that comes from a device, a description program, a file or the
// network is HTML-escaped here; only HtmlPrintf/WriteRaw write raw markup,
// and only the program's own literals go through them.
//
// Not thread-safe: callers hold the configuration model's lock while they
// write a page.

#include "CfgPageWriter.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CPageStore;

class CHtmlWriter : public CfgPageWriter
{
public:
    enum Resource {
        LogoBackground, // 1 x 82
        MakerLogo,      // 140 x 82
        SideLogo,       // 180 x 82
        TreeWire,       // 2 x 1
        TreeTail,       // 2 x 24
        TreeNode,       // 13 x 9
        PageScript,
        ResourceCount
    };
    // The names the resources are served under (the include-folder names for
    // the three logos).
    static const char *ResourceName(Resource resource);

    struct Button
    {
        std::string name, value;
        bool highlight = false;
    };

    static constexpr const char *PageTitle = "tarnell Stelvane";

    explicit CHtmlWriter(CPageStore *store = nullptr);

    // Where pages and resources are found: every URL is the base followed by
    // a name (the base carries the server's address and the run's secret).
    void SetBaseUrl(const std::string &base) { m_baseUrl = base; }
    const std::string &baseUrl() const { return m_baseUrl; }
    std::string PageUrl(const std::string &name) const { return m_baseUrl + name; }
    // Marks the resources as available (their URLs become base + name).
    void UseBuiltInResources();
    void SetResourceUrl(Resource resource, const std::string &url);
    const std::string &ResourceUrl(Resource resource) const { return m_resourceUrls[resource]; }
    // The folder whose files replace built-in items ("htmlincl" below the
    // program folder); empty: none.
    void SetIncludeFolder(const std::string &folder) { m_includeFolder = folder; }

    static std::string Escape(const std::string &text);

    // --- page frame
    bool OpenPage(const std::string &name, const std::string &savedFromUrl = {});
    bool ClosePage();
    void ClosePageFile();
    bool IsOpen() const { return m_open; }
    const std::string &pageName() const { return m_pageName; }
    // The bytes written so far (the whole page after ClosePage until the next
    // OpenPage).
    const std::string &pageBytes() const { return m_page; }
    bool WriteMessagePage(const std::string &name, const std::string *text);
    void HtmlPrintf(const char *format, ...) __attribute__((format(printf, 2, 3)));
    void WriteRaw(const std::string &markup);
    void WriteHtmlHead(const std::string &title, const std::string &savedFromUrl);
    void WriteHtmlFoot();
    void BeginForm(const std::string &action);
    void EndForm();
    void WriteDeviceHeader(const std::string &name, uint32_t serial, const std::string &text);
    void WriteErrorBanner(const std::string &text);
    void WriteWarningBanner(const std::string &text);
    void WriteSpacer();
    void WriteRule();

    // --- tabs
    void AddTab(const std::string &name, const std::string &label, bool active);
    void ClearTabs() { m_tabs.clear(); }
    void WriteTabs();
    void WriteTab(const std::string &name, const std::string &label, bool active);
    void WriteHiddenButton(const std::string &name, const std::string &value);

    // --- panel, sections, rows
    void BeginTabPanel();
    void EndTabPanel(const std::vector<Button> &buttons);
    // resetText none: the factory-reset button; empty: no reset button.
    void WriteApplyButtons(const std::string *resetText);
    void BeginSection(const std::string &title) override;
    void EndSection() override;
    void BeginField(const std::string &label);
    void BeginFieldCell(const std::string &label);
    void EndField(const std::string &label);
    void BeginFieldGroup(const std::string &label, bool separate) override;
    void EndFieldGroup() override;
    void AppendFieldSuffix(const std::string &text);
    void AppendRowPrefix(const std::string &text) override { AppendFieldSuffix(text); }
    void SetFieldError(bool flag);
    void SetFieldError() override { SetFieldError(true); }
    void BeginRow();
    void EndRow();
    bool IsReadOnlyPage() const override { return m_readOnly; }
    bool BeginReadOnlyPart() override;

    // --- inputs
    void WriteTextInput(const std::string &name, const std::string &label, const std::string &value,
                        unsigned size) override;
    void WriteRadioGroup(const std::string &name, const std::string &label,
                         const std::vector<std::string> &options, unsigned selected,
                         const std::string &separator) override;
    void WriteRadioList(const std::string &name, const std::string &label,
                        const std::vector<std::string> &options, unsigned selected) override;
    void WriteSelect(const std::string &name, const std::string &label,
                     const std::vector<std::string> &options, unsigned selected, unsigned size,
                     bool multiple) override;
    void WriteCheckbox(const std::string &name, const std::string &label, bool checked) override
    {
        WriteCheckbox(name, label, checked, std::string());
    }
    void WriteCheckbox(const std::string &name, const std::string &label, bool checked,
                       const std::string &text);
    void WriteUserButton(unsigned number, const std::string &value, bool highlight,
                         const std::string &label);
    void WriteHidden(const std::string &name, const std::string &value);
    void WriteActionButton(const std::string &name, const std::string &value, bool highlight);
    void WriteSubmitButton(const std::string &name, const std::string &value,
                           const std::string &imageUrl);
    void WriteTextRow(const std::string &label, const std::string &text);
    void WriteCheckRow(const std::string &name, const std::string &label, bool checked,
                       const std::string &text);

    // --- resources and include files
    std::string FindIncludeFileUrl(const std::string &name) const;
    std::string GetLogoBackgroundUrl() const;
    std::string GetMakerLogoUrl() const;
    std::string GetSideLogoUrl() const;
    std::string GetStylesheetUrl() const;

    // The flags a page build reads back.
    bool errorSeen() const { return m_errorSeen; }
    bool modified() const { return m_modified; }
    // Owned by the configuration model (from the posted "f0" check box).
    bool skipErrors = false;

    static const char *const BuiltInStyleSheet;

private:
    void write(const std::string &text);
    void WriteLogoTable();
    std::string errId() const { return m_fieldError ? " id=\"err\"" : ""; }

    CPageStore *m_store;
    std::string m_baseUrl;
    std::string m_includeFolder;
    std::array<std::string, ResourceCount> m_resourceUrls;

    std::string m_page;
    std::string m_pageName;
    bool m_open = false;
    bool m_errorSeen = false;
    bool m_modified = false;
    bool m_readOnly = false;
    bool m_fieldError = false;
    unsigned m_sectionCount = 0;
    bool m_groupMode = false;
    unsigned m_groupItems = 0;
    bool m_groupSeparate = false;
    std::string m_fieldSuffix;

    struct Tab
    {
        std::string name, label;
        int kind; // 1 inactive, 2 active
    };
    std::vector<Tab> m_tabs;
};
