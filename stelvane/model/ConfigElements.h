#pragma once

// The records of a description program as objects: page records, section
// headings, field groups and the input elements (numbers, versions, radio
// buttons, selection lists, check boxes). A record object is made, read, used
// and dropped within one step of a walk; none outlives it.
//
// The family is kept in one header because its members are small and only
// make sense together (the walks create them by kind).

#include "ElementState.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDescPages;
class CfgPageWriter;

class CCfgRecord
{
public:
    virtual ~CCfgRecord() = default;
    virtual uint8_t Kind() const = 0;
    // Reads the fields after the kind byte and remembers the model.
    virtual bool Read(CDescPages &model);
    virtual bool IsValid() const { return false; }
    virtual bool IsPage() const { return false; }
    virtual bool Emit(unsigned &counter, ElementState *states, bool keepPostedTexts);

    // The new record object of a kind; none for a kind without a class.
    static std::unique_ptr<CCfgRecord> Create(uint8_t kind);
    // Reads the kind byte at the model's position, creates and reads the
    // record; none when the kind has no class or the record cannot be read.
    static std::unique_ptr<CCfgRecord> CreateFromReader(CDescPages &model);

    std::size_t position() const { return m_position; }

protected:
    CDescPages *m_model = nullptr;
    std::size_t m_position = 0; // of the kind byte
};

class CCfgHeader : public CCfgRecord
{
public:
    uint8_t Kind() const override { return 1; }
    bool Read(CDescPages &model) override;
};

class CCfgElement : public CCfgRecord
{
public:
    bool IsValid() const override { return true; }
    // Takes a posted text back into the state.
    virtual bool Validate(unsigned &counter, ElementState *states);
    // Sets the state up for the record's value; false when it has none.
    virtual bool Prepare(ElementState &state);
};

class CCfgPage : public CCfgElement
{
public:
    uint8_t Kind() const override { return 4; }
    bool Read(CDescPages &model) override;
    bool IsPage() const override { return true; }
    bool Emit(unsigned &counter, ElementState *states, bool keepPostedTexts) override;

    const std::string &title() const { return m_title; }
    uint16_t length() const { return m_length; }
    std::size_t afterTitle() const { return m_afterTitle; }
    // One past the page's last byte.
    std::size_t end() const { return m_position + 3 + m_length; }

protected:
    std::size_t m_afterTitle = 0;
    uint16_t m_length = 0;
    std::string m_title;
};

class CCfgReadOnlyPage : public CCfgPage
{
public:
    uint8_t Kind() const override { return 19; }
    bool Emit(unsigned &counter, ElementState *states, bool keepPostedTexts) override;
};

class CCfgSummaryPage : public CCfgPage
{
public:
    uint8_t Kind() const override { return 20; }
    bool Emit(unsigned &counter, ElementState *states, bool keepPostedTexts) override;
};

class CCfgSection : public CCfgElement
{
public:
    uint8_t Kind() const override { return 5; }
    bool Read(CDescPages &model) override;
    bool Emit(unsigned &counter, ElementState *states, bool keepPostedTexts) override;
    const std::string &title() const { return m_title; }

private:
    std::string m_title;
};

class CCfgGroup : public CCfgElement
{
public:
    uint8_t Kind() const override { return 16; }
    bool Read(CDescPages &model) override;
    bool Emit(unsigned &counter, ElementState *states, bool keepPostedTexts) override;
    const std::string &label() const { return m_label; }

private:
    std::string m_label;
};

class CCfgBreakGroup : public CCfgGroup
{
public:
    uint8_t Kind() const override { return 17; }
};

class CCfgGroupEnd : public CCfgElement
{
public:
    uint8_t Kind() const override { return 18; }
    bool Read(CDescPages &model) override;
    bool Emit(unsigned &counter, ElementState *states, bool keepPostedTexts) override;
};

// Kinds 7 to 14: a value shown in an input.
class CCfgNumber : public CCfgElement
{
public:
    uint8_t Kind() const override { return 7; }
    bool Read(CDescPages &model) override;
    bool Emit(unsigned &counter, ElementState *states, bool keepPostedTexts) override;
    bool Validate(unsigned &counter, ElementState *states) override;
    bool Prepare(ElementState &state) override;
    virtual void FormatValue(ElementState &state) const;
    virtual bool ParseText(ElementState &state) const;

    uint8_t width() const { return m_width; }
    uint16_t binding() const { return m_binding; }
    uint32_t minimum() const { return m_minimum; }
    uint32_t maximum() const { return m_maximum; }
    const std::string &label() const { return m_label; }

protected:
    bool ReadNumberFields(CDescPages &model);
    // Range check and text, unless posted texts are kept.
    void Refresh(ElementState &state, bool keepPostedTexts) const;

    uint8_t m_width = 0;
    uint16_t m_binding = 0;
    uint32_t m_minimum = 0;
    uint32_t m_maximum = 0;
    std::string m_label;
};

class CCfgHexNumber : public CCfgNumber
{
public:
    uint8_t Kind() const override { return 8; }
    void FormatValue(ElementState &state) const override;
    bool ParseText(ElementState &state) const override;
};

class CCfgScaledNumber : public CCfgNumber
{
public:
    uint8_t Kind() const override { return 9; }
    bool Read(CDescPages &model) override;
    bool Emit(unsigned &counter, ElementState *states, bool keepPostedTexts) override;
    void FormatValue(ElementState &state) const override;
    bool ParseText(ElementState &state) const override;

private:
    uint32_t m_scale = 0;
    std::string m_unit;
};

class CCfgVersion : public CCfgNumber
{
public:
    uint8_t Kind() const override { return 10; }
    bool Read(CDescPages &model) override;
    void FormatValue(ElementState &state) const override;
    // Versions are shown in an input but never taken from a post.
    bool ParseText(ElementState &) const override { return true; }
};

class CCfgHexVersion : public CCfgVersion
{
public:
    uint8_t Kind() const override { return 11; }
    void FormatValue(ElementState &state) const override;
};

class CCfgRadioList : public CCfgNumber
{
public:
    uint8_t Kind() const override { return 12; }
    bool Read(CDescPages &model) override;
    bool Emit(unsigned &counter, ElementState *states, bool keepPostedTexts) override;
    void FormatValue(ElementState &state) const override;
    bool ParseText(ElementState &state) const override;
    virtual void EmitOptions(const std::string &name, const std::vector<std::string> &options,
                             unsigned selected);

    uint32_t firstValue() const { return m_first; }
    // The option texts, read from the program block within the list's length.
    std::vector<std::string> Options() const;

protected:
    uint32_t m_first = 0;
    std::size_t m_listPosition = 0;
    uint16_t m_listLength = 0;
};

class CCfgRadioRow : public CCfgRadioList
{
public:
    uint8_t Kind() const override { return 13; }
    void EmitOptions(const std::string &name, const std::vector<std::string> &options,
                     unsigned selected) override;
};

class CCfgSelect : public CCfgRadioList
{
public:
    uint8_t Kind() const override { return 14; }
    bool Read(CDescPages &model) override;
    void EmitOptions(const std::string &name, const std::vector<std::string> &options,
                     unsigned selected) override;

private:
    uint8_t m_rows = 0;
};

class CCfgCheckbox : public CCfgElement
{
public:
    uint8_t Kind() const override { return 15; }
    bool Read(CDescPages &model) override;
    bool Emit(unsigned &counter, ElementState *states, bool keepPostedTexts) override;
    bool Validate(unsigned &counter, ElementState *states) override;
    bool Prepare(ElementState &state) override;

    uint16_t binding() const { return m_binding; }
    const std::string &label() const { return m_label; }

private:
    uint16_t m_binding = 0;
    std::string m_label;
};
