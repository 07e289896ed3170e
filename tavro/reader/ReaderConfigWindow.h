#pragma once

#include <QByteArray>
#include <QString>

// What the reply handlers ask of the HF/LF reader configuration: its
// register and the reader settings window that shows it. The reader
// configuration implements it; tests use fakes.
class ReaderConfigWindow
{
public:
    virtual ~ReaderConfigWindow() = default;

    // The register's "SNR" option (byte 2 bit 0, the settings window's
    // chkSNR): ASCII block data carry the serial number in front.
    virtual bool configSnrOption() const = 0;
    // Brings the reader configuration window to the front and shows it.
    virtual void showReaderSettingsWindow() = 0;
    // The settings window's filter display and its invalidation.
    virtual void readerSettingsShowFilter(bool on) = 0;
    virtual void readerSettingsMakeInvalid() = 0;
    // Fills the 103-byte configuration register and shows it in the reader
    // settings window, brought to the front.
    virtual void showReaderConfigFromBytes(const QByteArray &data) = 0;
    virtual void showReaderConfigFromHexText(const QString &text) = 0;
    virtual void unloadReaderSettings() = 0;
};
