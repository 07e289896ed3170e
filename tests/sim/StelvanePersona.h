#pragma once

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
//   rate takes effect once the answer is out).
void installStelvanePersona(SimDevice &device);

} // namespace kelvosim
