#pragma once

#include "UhfTagDialog.h"

class QTreeWidget;

// "WRITE Command" of UHF readers: writes a range of blocks of one UHF
// transponder with the bytes of its data grid, a Gen2 tag also with its
// access password. The quick select offers the writable areas only.
class frmWriteUHF2 : public UhfTagDialog
{
    Q_OBJECT
public:
    static inline const QString RegistrySection = QStringLiteral("UHFTRANSPONDERWRITEWINDOW");

    frmWriteUHF2(const TransponderServices &services, QWidget *parent = nullptr);

    QComboBox *cbBlockSize;
    QTreeWidget *lvQuickSelect;
    ucByteEingabe *ucByteEingabeSchreibdaten;

protected:
    void applyShown() override;
    void run() override;
};
