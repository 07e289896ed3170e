/*
 * Decides from the device type first; bus mode or the firmware version counts only for types that
 * first test does not settle. No state is kept.
 */
#include "MenuCommandRules.h"

#include "modDevProps.h"

namespace MenuCommandRules {

TagWindowFamily tagWindowFamily(qint32 deviceType, bool busMode)
{
    if (modDevProps::isUhfDevice(deviceType))
        return TagWindowFamily::Uhf;
    return busMode ? TagWindowFamily::Bus : TagWindowFamily::Ascii;
}

bool noiseTimerAsksStatus(qint32 deviceType, qint32 firmwareVersion)
{
    if (deviceType == modDevProps::TypeLongRangeHf)
        return true;
    return modDevProps::inSet(modDevProps::uhfFamilySet(), deviceType) &&
           firmwareVersion >= NoiseStatusFirmware;
}

} // namespace MenuCommandRules
