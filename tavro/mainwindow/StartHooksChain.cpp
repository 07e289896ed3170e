/*
 * Passes each start, settings and shutdown call on to every entry of m_hooks, in list order, so
 * the caller can treat many subsystems as one. An entry that does not override a hook runs the
 * empty default from StartHooks, and an empty list makes every call do nothing. The entries are
 * not checked for null. A hook added to StartHooks needs a forwarding method here too, or the
 * chain will not pass it on.
 */
#include "StartHooksChain.h"

void StartHooksChain::initMenus()
{
    // The list must not change while a hook runs, since adding or removing an entry could
    // invalidate this loop's iterators.
    for (StartHooks *hooks : m_hooks)
        hooks->initMenus();
}

void StartHooksChain::createConcentrator()
{
    for (StartHooks *hooks : m_hooks)
        hooks->createConcentrator();
}

void StartHooksChain::createTagCaptureTable()
{
    for (StartHooks *hooks : m_hooks)
        hooks->createTagCaptureTable();
}

void StartHooksChain::loadUserCommandList()
{
    for (StartHooks *hooks : m_hooks)
        hooks->loadUserCommandList();
}

void StartHooksChain::createUserButtons(qint16 count)
{
    // Each entry gets the full count, not a share of it: with a count of 8, two entries that both
    // override this are each asked for 8 buttons.
    for (StartHooks *hooks : m_hooks)
        hooks->createUserButtons(count);
}

void StartHooksChain::clearDialogSerialSelection()
{
    for (StartHooks *hooks : m_hooks)
        hooks->clearDialogSerialSelection();
}

void StartHooksChain::showDataWindow()
{
    for (StartHooks *hooks : m_hooks)
        hooks->showDataWindow();
}

void StartHooksChain::applyToolbar()
{
    for (StartHooks *hooks : m_hooks)
        hooks->applyToolbar();
}

void StartHooksChain::showToolWindows(const MainSettings &settings)
{
    for (StartHooks *hooks : m_hooks)
        hooks->showToolWindows(settings);
}

void StartHooksChain::updateUiState()
{
    for (StartHooks *hooks : m_hooks)
        hooks->updateUiState();
}

void StartHooksChain::showBigCounter(bool show)
{
    for (StartHooks *hooks : m_hooks)
        hooks->showBigCounter(show);
}

void StartHooksChain::arrangeWindows()
{
    for (StartHooks *hooks : m_hooks)
        hooks->arrangeWindows();
}

void StartHooksChain::loadUserButtons()
{
    for (StartHooks *hooks : m_hooks)
        hooks->loadUserButtons();
}

void StartHooksChain::setLogFileNames()
{
    for (StartHooks *hooks : m_hooks)
        hooks->setLogFileNames();
}

void StartHooksChain::applyMenuVisibility()
{
    for (StartHooks *hooks : m_hooks)
        hooks->applyMenuVisibility();
}

void StartHooksChain::showRouterPanel(bool busMode)
{
    for (StartHooks *hooks : m_hooks)
        hooks->showRouterPanel(busMode);
}

void StartHooksChain::initZubParameterFile()
{
    for (StartHooks *hooks : m_hooks)
        hooks->initZubParameterFile();
}

void StartHooksChain::showHttpWindow()
{
    for (StartHooks *hooks : m_hooks)
        hooks->showHttpWindow();
}

void StartHooksChain::applyAutoLog()
{
    for (StartHooks *hooks : m_hooks)
        hooks->applyAutoLog();
}

void StartHooksChain::loadKillTagSettings()
{
    for (StartHooks *hooks : m_hooks)
        hooks->loadKillTagSettings();
}

void StartHooksChain::loadAutoLogSettings()
{
    for (StartHooks *hooks : m_hooks)
        hooks->loadAutoLogSettings();
}

void StartHooksChain::loadMimicTable()
{
    for (StartHooks *hooks : m_hooks)
        hooks->loadMimicTable();
}

void StartHooksChain::loadStelvaneSettings()
{
    for (StartHooks *hooks : m_hooks)
        hooks->loadStelvaneSettings();
}

void StartHooksChain::reloadToolbarChoices()
{
    // May run again after each reload of the settings, so an override must cope with repeated
    // calls.
    for (StartHooks *hooks : m_hooks)
        hooks->reloadToolbarChoices();
}

void StartHooksChain::unloadHobSettings()
{
    // Shutdown walks the list forwards, as loading does, not in reverse. An entry that relies on
    // an earlier one finds that one already past this step.
    for (StartHooks *hooks : m_hooks)
        hooks->unloadHobSettings();
}

void StartHooksChain::httpServerOff()
{
    for (StartHooks *hooks : m_hooks)
        hooks->httpServerOff();
}

void StartHooksChain::unloadToolWindows()
{
    for (StartHooks *hooks : m_hooks)
        hooks->unloadToolWindows();
}

void StartHooksChain::saveUserCommandList()
{
    for (StartHooks *hooks : m_hooks)
        hooks->saveUserCommandList();
}
