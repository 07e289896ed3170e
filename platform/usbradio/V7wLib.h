#pragma once

// The USB radio library as both programs call it: entry points with C
// linkage, looked up by name after the library has been loaded with dlopen
// (see V7WLIB_FILE_NAME). Every result is a signed 32-bit status: 0 or more is
// success, a negative value is one of the result codes below. Every pointer
// argument points into memory the caller owns for the duration of the call.
//
// Records are little-endian, laid out byte for byte as given here.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define V7WLIB_API __attribute__((visibility("default")))

// File name the programs load (where they look: V7wLibLocate.h).
#define V7WLIB_FILE_NAME "libv7wlib.so"

// Result codes.
enum V7wLibResult {
    V7W_OK = 0,
    V7W_RADIO_ALREADY_OPEN = -9999,
    V7W_BUFFER_TOO_SMALL = -9998,
    V7W_UNEXPECTED_ERROR = -9997,
    V7W_DRIVER_LOAD_FAILED = -9996,
    V7W_DRIVER_VERSION_MISMATCH = -9995,
    V7W_WRONG_MODE = -9994,
    V7W_INVALID_ANTENNA = -9993,
    V7W_INVALID_HANDLE = -9992,
    V7W_INVALID_PARAMETER = -9991,
    V7W_NO_SUCH_RADIO = -9990,
    V7W_INITIALIZATION_ERROR = -9989,
    V7W_INVALID_FUNCTION = -9988,
    V7W_OPERATION_CANCELLED = -9987,
    V7W_OUT_OF_MEMORY = -9986,
    V7W_RADIO_BUSY = -9985,
    V7W_RADIO_MODULE_ERROR = -9984,
    V7W_RADIO_NOT_PRESENT = -9983,
    V7W_FUNCTION_NOT_ALLOWED = -9982,
    V7W_RADIO_NOT_RESPONDING = -9981,
    V7W_NONVOLATILE_INIT_FAILED = -9980,
    V7W_OUT_OF_BOUNDS = -9979,
    V7W_NONVOLATILE_WRITE_FAILED = -9978,
    V7W_RECEIVE_OVERFLOW = -9977,
    V7W_DEVICE_ERROR = -9976
};

// Version record: major, minor, build (three 32-bit values, 12 bytes).
#define V7W_VERSION_RECORD_SIZE 12

// Radio record (528 bytes):
//   0   int32  radio id
//   4   2      zero
//   6   int16  device type (8442 = USB-to-serial converter)
//   8   4      zero
//   12  260    serial number, 8-bit text ended by a zero byte (at most 255 bytes)
//   272 256    name, 8-bit text ended by a zero byte (at most 255 bytes)
#define V7W_RADIO_RECORD_SIZE 528
#define V7W_RADIO_RECORD_ID 0
#define V7W_RADIO_RECORD_DEVICE_TYPE 6
#define V7W_RADIO_RECORD_SERIAL 12
#define V7W_RADIO_RECORD_SERIAL_SIZE 260
#define V7W_RADIO_RECORD_NAME 272
#define V7W_RADIO_RECORD_NAME_SIZE 256
#define V7W_RADIO_TEXT_MAX 255

// Device type of the USB-to-serial converter; its register 1 holds the baud
// rate of its serial side in bits per second.
#define V7W_DEVICE_TYPE_CONVERTER 8442
#define V7W_REGISTER_BAUD_RATE 1

// Prepares the library and reads the radio list (again, while no radio is
// selected).
V7WLIB_API int32_t V7wLib_Init(void);
// Closes every radio and releases the library's links.
V7WLIB_API int32_t V7wLib_Close(void);
// Fills the version record (major, minor, build).
V7WLIB_API int32_t V7wLib_GetVersion(int32_t *version);
// Writes the number of radios attached now.
V7WLIB_API int32_t V7wLib_AttachedRadios(int32_t *count);
// Writes the ids of the attached radios, as many as `sizeInBytes` holds; the
// result is the number written.
V7WLIB_API int32_t V7wLib_AttachedRadioIds(int32_t *ids, int32_t sizeInBytes);
// Selects the attached radio at `index` (counted from 0) for the data calls.
V7WLIB_API int32_t V7wLib_SelRadio(int32_t index);
// Selects the attached radio at `index` and opens its link afresh.
V7WLIB_API int32_t V7wLib_OpenRadio(int32_t index);
// Closes the selected radio.
V7WLIB_API int32_t V7wLib_CloseRadio(int32_t index);
// Fills a radio record for the selected radio.
V7WLIB_API int32_t V7wLib_EnumerateRadio(void *record, int32_t recordSize);
// Fills a radio record for the attached radio with that id.
V7WLIB_API int32_t V7wLib_EnumerateRadioId(int32_t radioId, void *record, int32_t recordSize);
// Sends bytes over the selected radio; the result is the number sent.
V7WLIB_API int32_t V7wLib_SendData(const uint8_t *data, int32_t count);
// Writes the number of received bytes waiting.
V7WLIB_API int32_t V7wLib_NewDataAvailable(int32_t *count);
// Copies up to `count` waiting bytes; the result is the number copied.
V7WLIB_API int32_t V7wLib_ReceiveData(uint8_t *buffer, int32_t count);
// Reads or writes a register (0 to 15) of the selected radio.
V7WLIB_API int32_t V7wLib_GetRegister(int32_t registerNumber, int32_t *value);
V7WLIB_API int32_t V7wLib_SetRegister(int32_t registerNumber, int32_t value);

// Pointer types for callers that look the entry points up by name.
typedef int32_t (*V7wLib_VoidFn)(void);
typedef int32_t (*V7wLib_IntPtrFn)(int32_t *);
typedef int32_t (*V7wLib_IntPtrSizeFn)(int32_t *, int32_t);
typedef int32_t (*V7wLib_IndexFn)(int32_t);
typedef int32_t (*V7wLib_RecordFn)(void *, int32_t);
typedef int32_t (*V7wLib_RecordIdFn)(int32_t, void *, int32_t);
typedef int32_t (*V7wLib_SendFn)(const uint8_t *, int32_t);
typedef int32_t (*V7wLib_ReceiveFn)(uint8_t *, int32_t);
typedef int32_t (*V7wLib_GetRegisterFn)(int32_t, int32_t *);
typedef int32_t (*V7wLib_SetRegisterFn)(int32_t, int32_t);

#ifdef __cplusplus
}
#endif
