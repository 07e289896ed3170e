/*
 * Turns page-writer calls into lines of text, appended to one public vector in call order, so that
 * a test can compare a written page with a list of strings. A line starts with a word for the
 * call, followed by its arguments in a fixed layout. The read-only flag is the one other piece of
 * state: it decides whether a read-only part may begin. Nothing here checks that begin and end
 * calls match; a missing end shows only as a missing line.
 */
#pragma once

// A page writer that records its calls as lines, for tests.

#include "CfgPageWriter.h"

#include <string>
#include <vector>

class RecordingWriter : public CfgPageWriter
{
public:
    std::vector<std::string> lines;
    // Nothing in this class clears the flag again. A test may set it beforehand to act as a page
    // that is read-only from the start.
    bool readOnly = false;

    bool IsReadOnlyPage() const override { return readOnly; }
    bool BeginReadOnlyPart() override
    {
        // A second call returns false and adds no line, so "readonly" is recorded once, at the
        // point where the flag changed.
        if (readOnly)
            return false;
        readOnly = true;
        lines.push_back("readonly");
        return true;
    }
    void BeginSection(const std::string &title) override { lines.push_back("section " + title); }
    void EndSection() override { lines.push_back("endsection"); }
    void BeginFieldGroup(const std::string &label, bool lineBreaks) override
    {
        lines.push_back(std::string(lineBreaks ? "breakgroup " : "group ") + label);
    }
    void EndFieldGroup() override { lines.push_back("endgroup"); }
    void SetFieldError() override { lines.push_back("error"); }
    void AppendRowPrefix(const std::string &text) override { lines.push_back("unit " + text); }
    void WriteTextInput(const std::string &name, const std::string &label, const std::string &text,
                        unsigned width) override
    {
        // For example name "v1", label "Speed", text "100" and width 4 give "input v1 [Speed] 100
        // w4".
        lines.push_back("input " + name + " [" + label + "] " + text + " w" +
                        std::to_string(width));
    }
    void WriteRadioList(const std::string &name, const std::string &label,
                        const std::vector<std::string> &options, unsigned selected) override
    {
        lines.push_back("radio " + name + " [" + label + "] " + join(options) + " #" +
                        std::to_string(selected));
    }
    // The unnamed last argument is not recorded, so a test cannot see its value in the lines.
    void WriteRadioGroup(const std::string &name, const std::string &label,
                         const std::vector<std::string> &options, unsigned selected,
                         const std::string &) override
    {
        lines.push_back("radiorow " + name + " [" + label + "] " + join(options) + " #" +
                        std::to_string(selected));
    }
    void WriteSelect(const std::string &name, const std::string &label,
                     const std::vector<std::string> &options, unsigned selected, unsigned rows,
                     bool) override
    {
        lines.push_back("select " + name + " [" + label + "] " + join(options) + " #" +
                        std::to_string(selected) + " rows" + std::to_string(rows));
    }
    void WriteCheckbox(const std::string &name, const std::string &label, bool checked) override
    {
        lines.push_back("check " + name + " [" + label + "] " + (checked ? "on" : "off"));
    }

private:
    static std::string join(const std::vector<std::string> &options)
    {
        std::string text;
        // The bar goes in front of an option once there is text, so {"a", "b"} gives "a|b" without
        // a bar at the end.
        for (const auto &o : options)
            text += (text.empty() ? "" : "|") + o;
        return text;
    }
};
