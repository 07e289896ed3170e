/*
 * Passes on a release only when the hold really ends.
 */
#include "KelvoLink.h"

void KelvoLink::setInputHeld(bool held)
{
    if (m_inputHeld == held)
        return;
    m_inputHeld = held;
    if (!held)
        inputReleased();
}
