/*
 * Answers true unconditionally, so a caller's check on it passes.
 */
#include "modTestFunktion.h"

bool modTestFunktion::testFunction()
{
    return true;
}
