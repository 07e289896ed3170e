#pragma once

// The configuration program (Stelvane) as the reader commands start it. Its
// starter in the main window implements it; tests use fakes.
class ConfigurationProgram
{
public:
    virtual ~ConfigurationProgram() = default;

    virtual bool stelvaneAvailable() const = 0;
    virtual void startStelvane() = 0;
    // The "configuration program not found" message; true when the operator
    // closed it with Shift held (go on regardless).
    virtual bool showConfigToolMissing() = 0;
};
