// The entry points of the USB radio library. The library is process-wide by
// nature (the programs load it once and call it by name), so its state is one
// RadioHub that lives as long as the library is loaded.

#include "V7wLib.h"
#include "RadioHub.h"

#include <new>

namespace {

usbradio::RadioHub &hub()
{
    static usbradio::RadioHub instance;
    return instance;
}

// No exception may cross into a C caller; it becomes a result code.
template <typename Call>
int32_t guarded(Call &&call)
{
    try {
        return call(hub());
    } catch (const std::bad_alloc &) {
        return V7W_OUT_OF_MEMORY;
    } catch (...) {
        return V7W_UNEXPECTED_ERROR;
    }
}

} // namespace

extern "C" {

int32_t V7wLib_Init(void)
{
    return guarded([&](usbradio::RadioHub &h) { return h.init(); });
}

int32_t V7wLib_Close(void)
{
    return guarded([&](usbradio::RadioHub &h) { return h.close(); });
}

int32_t V7wLib_GetVersion(int32_t *version)
{
    return guarded([&](usbradio::RadioHub &h) { return h.getVersion(version); });
}

int32_t V7wLib_AttachedRadios(int32_t *count)
{
    return guarded([&](usbradio::RadioHub &h) { return h.attachedRadios(count); });
}

int32_t V7wLib_AttachedRadioIds(int32_t *ids, int32_t sizeInBytes)
{
    return guarded([&](usbradio::RadioHub &h) { return h.attachedRadioIds(ids, sizeInBytes); });
}

int32_t V7wLib_SelRadio(int32_t index)
{
    return guarded([&](usbradio::RadioHub &h) { return h.selRadio(index); });
}

int32_t V7wLib_OpenRadio(int32_t index)
{
    return guarded([&](usbradio::RadioHub &h) { return h.openRadio(index); });
}

int32_t V7wLib_CloseRadio(int32_t index)
{
    return guarded([&](usbradio::RadioHub &h) { return h.closeRadio(index); });
}

int32_t V7wLib_EnumerateRadio(void *record, int32_t recordSize)
{
    return guarded([&](usbradio::RadioHub &h) { return h.enumerateRadio(record, recordSize); });
}

int32_t V7wLib_EnumerateRadioId(int32_t radioId, void *record, int32_t recordSize)
{
    return guarded(
        [&](usbradio::RadioHub &h) { return h.enumerateRadioId(radioId, record, recordSize); });
}

int32_t V7wLib_SendData(const uint8_t *data, int32_t count)
{
    return guarded([&](usbradio::RadioHub &h) { return h.sendData(data, count); });
}

int32_t V7wLib_NewDataAvailable(int32_t *count)
{
    return guarded([&](usbradio::RadioHub &h) { return h.newDataAvailable(count); });
}

int32_t V7wLib_ReceiveData(uint8_t *buffer, int32_t count)
{
    return guarded([&](usbradio::RadioHub &h) { return h.receiveData(buffer, count); });
}

int32_t V7wLib_GetRegister(int32_t registerNumber, int32_t *value)
{
    return guarded([&](usbradio::RadioHub &h) { return h.getRegister(registerNumber, value); });
}

int32_t V7wLib_SetRegister(int32_t registerNumber, int32_t value)
{
    return guarded([&](usbradio::RadioHub &h) { return h.setRegister(registerNumber, value); });
}

} // extern "C"
