#pragma once

#include "KeyState.h"
#include "ReaderKeys.h"

// The keys the reader commands look at, answered by the application's
// keyboard state.
class KeyStateReaderKeys : public ReaderKeys
{
public:
    explicit KeyStateReaderKeys(const KeyState &keys)
        : m_keys(keys)
    {}

    bool isKeyDown(int key) const override { return m_keys.isKeyDown(key); }
    bool isShiftDown() const override { return KeyState::isShiftDown(); }

private:
    const KeyState &m_keys;
};
