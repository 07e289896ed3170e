#pragma once

// The test hook of the F1 key: the shortcut handling runs F1 only when this
// answers true.
class modTestFunktion
{
public:
    static bool testFunction();
};
