#pragma once

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>

namespace kelvosim {

class SimDevice;

// Makes a simulated device answer the configuration program's device
// commands the way its bus devices do:
// - identify (2): the status (the change counter 0 in the application, 0x34
//   in the boot loader, 0x2F in a boot loader without a valid application),
//   then serial number (4 bytes), device type, application version, second
//   version (hardware) and updater version (2 bytes each), all low byte
//   first; versions are major * 256 + minor;
// - hold in the boot loader (1 [BB BB]): the device stays in (or enters) its
//   boot loader and acknowledges with 0x34, unless it is silent restarting;
// - reset (1 []), address change (4) and baud change (10) as the standard
//   table has them (the address reply comes from the new address; the new
//   rate takes effect once the answer is out);
// - in the boot loader, command 0x3F: 3F 00 keeps the connection (answered
//   with the boot loader's status), 3F 01 starts an update, 3F n lo hi ...
//   (n > 1) is a record at address lo hi, answered with the word address + 1.
//   The first record after the start carries the new application version in
//   its bytes 4 and 5 (major, minor): when that is the running version the
//   boot loader answers '4' (same version), else 0. With `refuse` set (see
//   the returned state) it answers the start with '+'. A reset after at
//   least two records starts the new version. The boot loader also takes a
//   baud-rate change (10) as the application does.
// The boot loader's state, shared with the device's handlers (tests read it
// and set `refuse`).
struct SimBootLoader
{
    std::atomic<bool> refuse{false};
    int records = 0;                 // records since the last start
    int newVersion = -1;             // major * 256 + minor of the update, -1 none
    std::atomic<int> starts{0};      // updates started
    std::atomic<int> dataRecords{0}; // records (3F n, n > 1) ever received
    // Told of each record (3F n, n > 0) on the simulator's thread, before it
    // is answered; set before the simulator runs.
    std::function<void()> onRecord;
};
std::shared_ptr<SimBootLoader> installStelvanePersona(SimDevice &device);

} // namespace kelvosim
