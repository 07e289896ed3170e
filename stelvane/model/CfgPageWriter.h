#pragma once

// What the configuration elements write into a page. The HTML page writer
// implements it; tests record the calls.

#include <string>
#include <vector>

class CfgPageWriter
{
public:
    virtual ~CfgPageWriter() = default;

    virtual bool IsReadOnlyPage() const = 0;
    // Switches the page to read-only (writing the hidden field "f0" = "info"
    // once); true when it switched now.
    virtual bool BeginReadOnlyPart() = 0;
    virtual void BeginSection(const std::string &title) = 0;
    virtual void EndSection() = 0;
    // Members side by side, or separated by line breaks.
    virtual void BeginFieldGroup(const std::string &label, bool lineBreaks) = 0;
    virtual void EndFieldGroup() = 0;
    // Marks the next field as erroneous.
    virtual void SetFieldError() = 0;
    // Text to follow the next input (a unit).
    virtual void AppendRowPrefix(const std::string &text) = 0;
    // Width 0 writes no size.
    virtual void WriteTextInput(const std::string &name, const std::string &label,
                                const std::string &text, unsigned width) = 0;
    virtual void WriteRadioList(const std::string &name, const std::string &label,
                                const std::vector<std::string> &options, unsigned selected) = 0;
    virtual void WriteRadioGroup(const std::string &name, const std::string &label,
                                 const std::vector<std::string> &options, unsigned selected,
                                 const std::string &separator) = 0;
    virtual void WriteSelect(const std::string &name, const std::string &label,
                             const std::vector<std::string> &options, unsigned selected,
                             unsigned rows, bool multiple) = 0;
    virtual void WriteCheckbox(const std::string &name, const std::string &label, bool checked) = 0;
};
