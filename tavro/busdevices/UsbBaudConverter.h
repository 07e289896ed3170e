#pragma once

#include <QtGlobal>

// The USB radio as a serial converter whose rate the scans set; the
// program's is modSarn (tavro/buslink/usb), tests use fakes. None means no
// converter.
class UsbBaudConverter
{
public:
    virtual ~UsbBaudConverter() = default;
    virtual bool isUsbBaudConverter() const = 0;
    // 0 on success (also when the connection runs through no converter);
    // otherwise the converter has shown its own "Failed to set baudrate".
    virtual qint32 setUsbConverterBaudrate(qint32 baud) = 0;
};

// Any object with those two members (modSarn) as a UsbBaudConverter.
template <typename T>
class UsbBaudConverterOf : public UsbBaudConverter
{
public:
    explicit UsbBaudConverterOf(T &impl)
        : m_impl(impl)
    {}
    bool isUsbBaudConverter() const override { return m_impl.isUsbBaudConverter(); }
    qint32 setUsbConverterBaudrate(qint32 baud) override
    {
        return m_impl.setUsbConverterBaudrate(baud);
    }

private:
    T &m_impl;
};
