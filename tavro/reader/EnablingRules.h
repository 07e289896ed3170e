#pragma once

// The main window's enabling rules, run again when the reader type changed.
// The connection services implement it (the main window's rules behind
// them); tests use fakes.
class EnablingRules
{
public:
    virtual ~EnablingRules() = default;

    virtual void updateUiState() = 0;
};
