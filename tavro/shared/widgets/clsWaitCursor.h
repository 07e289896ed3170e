#pragma once

// Shows the hourglass pointer for as long as the object lives:
//   clsWaitCursor wait; wait.Show(); ... (pointer returns when `wait` ends)
// Releasing an object whose Show was never called sets the default pointer.
class clsWaitCursor
{
public:
    clsWaitCursor() = default;
    ~clsWaitCursor();
    clsWaitCursor(const clsWaitCursor &) = delete;
    clsWaitCursor &operator=(const clsWaitCursor &) = delete;

    void Show();

private:
    bool m_shown = false;
};
