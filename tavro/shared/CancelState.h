#pragma once

// The operator's "stop waiting". Cancel in the busy dialog and closing the
// main window set it; every loop that waits for a reply or a dwell tests it
// (pass &cancelRequested to waitUntil). One instance, owned by the
// application and handed to whoever waits.
struct CancelState
{
    bool cancelRequested = false;
};
