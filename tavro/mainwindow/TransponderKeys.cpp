/*
 * Passes key actions on to the object in m_next, except for the write window, which opens through
 * a callback. While the target is unset, an action does nothing and a query answers false, so
 * callers need no check of their own.
 */
#include "TransponderKeys.h"

void TransponderKeys::openWriteWindowModal()
{
    // Calling an empty std::function throws std::bad_function_call, hence the test.
    if (m_openWriteWindow)
        m_openWriteWindow();
}

void TransponderKeys::toggleAutoLog()
{
    if (m_next)
        m_next->toggleAutoLog();
}

bool TransponderKeys::selectExistingLogFile()
{
    // The pointer is tested first, so an unset m_next gives false without being dereferenced.
    return m_next && m_next->selectExistingLogFile();
}

bool TransponderKeys::createNewLogFile()
{
    return m_next && m_next->createNewLogFile();
}

void TransponderKeys::writeDataWindowToLog()
{
    if (m_next)
        m_next->writeDataWindowToLog();
}

void TransponderKeys::launchAutoLogFile()
{
    if (m_next)
        m_next->launchAutoLogFile();
}

void TransponderKeys::toggleSound()
{
    if (m_next)
        m_next->toggleSound();
}

void TransponderKeys::openReadWindowModal(int readCommand)
{
    // The L, N and M keys belong to the ASCII protocol's read window.
    if (m_next)
        m_next->openReadWindowModal(readCommand);
}

bool TransponderKeys::routerPanelShown() const
{
    return m_next && m_next->routerPanelShown();
}

void TransponderKeys::toggleRouting()
{
    if (m_next)
        m_next->toggleRouting();
}

bool TransponderKeys::routerAddressListEnabled() const
{
    return m_next && m_next->routerAddressListEnabled();
}

void TransponderKeys::focusRouterAddressList()
{
    if (m_next)
        m_next->focusRouterAddressList();
}
