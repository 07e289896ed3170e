/*
 * Picks the dialog set for a reader; UHF is tested first, so busMode has no effect there.
 */
#include "ReadWriteDialogChoice.h"

#include "modDevProps.h"

namespace transponder {

ReadWriteDialogs readWriteDialogs(qint32 deviceType, bool busMode)
{
    if (modDevProps::isUhfDevice(deviceType))
        return ReadWriteDialogs::Uhf;
    return busMode ? ReadWriteDialogs::Bus : ReadWriteDialogs::Ascii;
}

} // namespace transponder
