#pragma once

#include "MsgBox.h"

#include <QString>
#include <QtGlobal>

// The settings of one device detection: address range, baud code (0: all
// rates) and dwell per address in ms. Stored as "33,63,1,250", shown as
// "21 - 3F, 9600bps, 250ms".
struct ScanSettings
{
    qint16 firstAddress = 0;
    qint16 lastAddress = 0;
    qint16 baudCode = 0;
    qint16 dwell = 0;

    bool operator==(const ScanSettings &) const = default;

    QString toIniString() const;
    QString caption() const;
    // The fields from their stored form: the number at the start of each
    // comma-separated part, rounded; missing parts stay 0. A value outside
    // 16 bits stops the reading with the program's error box ("Error 6
    // (Overflow) in iniStringToScanSettings(frmPolling)") and returns the
    // fields read so far.
    static ScanSettings fromIniString(const QString &text,
                                      const MsgBox::Presenter &presenter = MsgBox::Presenter());
    static QString iniStringToCaption(const QString &text,
                                      const MsgBox::Presenter &presenter = MsgBox::Presenter());
    // The baud text of the caption ("all baudrates", "9600bps", ..., "???").
    static QString baudCodeText(int baudCode);
};
