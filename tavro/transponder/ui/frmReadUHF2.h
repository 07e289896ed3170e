#pragma once

#include "UhfTagDialog.h"

// "READ Command" of UHF readers: reads a range of blocks of one UHF
// transponder, by hand or by a predefined memory area, a Gen2 tag also with
// its access password. The data read reach the data window through the
// reply side; the dialog shows the outcome only.
class frmReadUHF2 : public UhfTagDialog
{
    Q_OBJECT
public:
    static inline const QString RegistrySection = QStringLiteral("UHFTRANSPONDERREADWINDOW");

    frmReadUHF2(const TransponderServices &services, QWidget *parent = nullptr);

protected:
    void run() override;
};
