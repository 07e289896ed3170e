#pragma once

// How a window's keys reach the program-wide key handlers: a property on the
// window (or on a widget inside it) that the main window's key filter reads.
namespace keyforwarding {

inline constexpr char Property[] = "tavroForwardKeys";
enum Mode {
    KeyDown = 1, // key-down events only
    All = 2,     // key-down events and typed characters
    // The window hands its keys to the handlers itself; the filter leaves
    // them alone.
    Own = 3,
};

} // namespace keyforwarding
