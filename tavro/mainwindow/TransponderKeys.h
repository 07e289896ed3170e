/*
 * Turns two key actions into calls of the two callbacks handed over at construction, which the
 * object keeps as its own.
 */
#pragma once

#include "TagDialogKeys.h"

#include <functional>

// The keys that open the read and write dialogs modally.
class TransponderKeys : public TagDialogKeys
{
public:
    TransponderKeys(std::function<void(int)> openReadWindow, std::function<void()> openWriteWindow)
        : m_openReadWindow(std::move(openReadWindow))
        , m_openWriteWindow(std::move(openWriteWindow))
    {}

    // Precondition: the callback is set, as an empty std::function throws std::bad_function_call.
    void openReadWindowModal(int readCommand) override { m_openReadWindow(readCommand); }
    void openWriteWindowModal() override { m_openWriteWindow(); }

private:
    std::function<void(int)> m_openReadWindow;
    std::function<void()> m_openWriteWindow;
};
