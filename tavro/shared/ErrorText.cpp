/*
 * Turns an error number into its description by searching a fixed table, with one general text for
 * a number the table lacks.
 */
#include "ErrorText.h"

#include <array>
#include <utility>

namespace errortext {

namespace {

// The length is written out and must grow with the list: too small does not compile, while too
// large leaves trailing pairs of 0 and a null pointer, so that description(0) would match one and
// return a null text instead of the general one.
constexpr std::array<std::pair<int, const char *>, 23> kTexts = {{
    {InvalidProcedureCall, "Invalid procedure call or argument"},
    {Overflow, "Overflow"},
    {OutOfMemory, "Out of memory"},
    {SubscriptOutOfRange, "Subscript out of range"},
    {DivisionByZero, "Division by zero"},
    {TypeMismatch, "Type mismatch"},
    {BadFileNameOrNumber, "Bad file name or number"},
    {FileNotFound, "File not found"},
    {BadFileMode, "Bad file mode"},
    {FileAlreadyOpen, "File already open"},
    {DeviceIoError, "Device I/O error"},
    {FileAlreadyExists, "File already exists"},
    {DiskFull, "Disk full"},
    {InputPastEndOfFile, "Input past end of file"},
    {DeviceUnavailable, "Device unavailable"},
    {PermissionDenied, "Permission denied"},
    {PathFileAccessError, "Path/File access error"},
    {PathNotFound, "Path not found"},
    {ControlArrayElementMissing, "Control array element doesn't exist"},
    {InvalidPropertyValue, "Invalid property value"},
    {InvalidPortNumber, "Invalid port number"},
    {PortAlreadyOpen, "Port already open"},
    {PortNotOpen, "Port is not open"},
}};

} // namespace

QString description(int number)
{
    for (const auto &[code, text] : kTexts) {
        if (code == number)
            return QString::fromLatin1(text);
    }
    return QStringLiteral("Application-defined or object-defined error");
}

} // namespace errortext
