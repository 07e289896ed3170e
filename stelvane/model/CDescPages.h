#pragma once

// The page side of the interpreter: the states of the shown page's input
// elements, preparing elements, and the walks over a program's records and
// pages. The configuration model derives from it and drives page builds and
// posts through these operations.

#include "CDescInterpreter.h"
#include "CfgPageWriter.h"
#include "ConfigElements.h"

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

class CDescPages : public CDescInterpreter
{
public:
    static constexpr unsigned StateCount = 255;
    using Callback = std::function<bool(CDescPages &, unsigned &counter, CCfgRecord &)>;

    CDescPages();

    // Selects a program block: reads its header (the first record after any
    // code at its start) and makes it the current program. False when the
    // block holds no accepted header.
    bool SelectProgram(const CCfgBlock *block);

    void SetWriter(CfgPageWriter *writer) { m_writer = writer ? writer : &m_nullWriter; }
    CfgPageWriter &writer() { return *m_writer; }

    ElementState *states() { return m_states.data(); }
    unsigned elementCount() const { return m_elementCount; }
    // Every state invalid with an empty text, as before a post is read.
    void ResetPostState();

    // The position of the page being shown (0: the first page).
    std::size_t currentPage() const { return m_currentPage; }
    void SetCurrentPage(std::size_t position) { m_currentPage = position; }

    bool PrepareElement(unsigned &counter, CCfgRecord &element);

    std::unique_ptr<CCfgPage> OpenCurrentPage();
    bool ForEachElementOnPage(const Callback &callback, bool withPage);
    bool ForEachRecord(const Callback &callback);
    bool ForEachPage(const Callback &callback);
    std::size_t FindPage(std::size_t position);

    // Prepares every input element of the current page (in page order).
    bool PreparePage();
    // Writes the current page's records into the writer.
    bool EmitPage(bool keepPostedTexts);
    // Prepares, then writes the current page; when an element cannot be
    // prepared the page is written without its elements.
    bool BuildPage();
    // Takes the posted texts of the current page's elements into their values.
    bool ValidatePage();

private:
    // The next record at the position: valid records only, pages only when asked.
    std::unique_ptr<CCfgRecord> NextRecord(bool pagesToo);
    bool ReadProgramHeader();

    class NullWriter : public CfgPageWriter
    {
    public:
        bool IsReadOnlyPage() const override { return m_readOnly; }
        bool BeginReadOnlyPart() override { return !std::exchange(m_readOnly, true); }
        void BeginSection(const std::string &) override {}
        void EndSection() override {}
        void BeginFieldGroup(const std::string &, bool) override {}
        void EndFieldGroup() override {}
        void SetFieldError() override {}
        void AppendRowPrefix(const std::string &) override {}
        void WriteTextInput(const std::string &, const std::string &, const std::string &,
                            unsigned) override
        {}
        void WriteRadioList(const std::string &, const std::string &,
                            const std::vector<std::string> &, unsigned) override
        {}
        void WriteRadioGroup(const std::string &, const std::string &,
                             const std::vector<std::string> &, unsigned,
                             const std::string &) override
        {}
        void WriteSelect(const std::string &, const std::string &, const std::vector<std::string> &,
                         unsigned, unsigned, bool) override
        {}
        void WriteCheckbox(const std::string &, const std::string &, bool) override {}

    private:
        bool m_readOnly = false;
    };

    std::array<ElementState, StateCount> m_states{};
    unsigned m_elementCount = 0;
    std::size_t m_currentPage = 0;
    NullWriter m_nullWriter;
    CfgPageWriter *m_writer = &m_nullWriter;
    bool m_inSummary = false;

    friend class CCfgSummaryPage;
};
