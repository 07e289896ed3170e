#pragma once

#include "KeyCommands.h"

#include <functional>

// The single key "W" opens the write dialog modally; every other key command
// goes on to `next` (the routing panel's and the log files' keys, which other
// parts provide).
class TransponderKeys : public KeyCommands
{
public:
    explicit TransponderKeys(std::function<void()> openWriteWindow, KeyCommands *next = nullptr)
        : m_openWriteWindow(std::move(openWriteWindow))
        , m_next(next)
    {}

    void setNext(KeyCommands *next) { m_next = next; }

    void openWriteWindowModal() override;

    void toggleAutoLog() override;
    bool selectExistingLogFile() override;
    bool createNewLogFile() override;
    void writeDataWindowToLog() override;
    void launchAutoLogFile() override;
    void toggleSound() override;
    void openReadWindowModal(int readCommand) override;
    bool routerPanelShown() const override;
    void toggleRouting() override;
    bool routerAddressListEnabled() const override;
    void focusRouterAddressList() override;

private:
    std::function<void()> m_openWriteWindow;
    KeyCommands *m_next;
};
