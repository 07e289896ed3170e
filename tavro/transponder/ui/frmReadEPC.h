#pragma once

#include "EpcWindowBase.h"
#include "ModEpc.h"

class EAN13;

// "Read UCode EPC 1.19": sends a read of blocks 0 to 2 for the chosen
// serial number and does not wait. While the window is loaded every decode
// of a tag-data reply comes here (showNummern): the SGTIN-96 fields and,
// when "show barcode" is ticked, the EAN-13 barcode formed from them.
class frmReadEPC : public EpcWindowBase, public modEPC::ModEpc::ReadView
{
    Q_OBJECT
public:
    explicit frmReadEPC(const TransponderServices &services, QWidget *parent = nullptr);
    ~frmReadEPC() override;

    void showNummern() override;

    EAN13 *EAN131;
    QCheckBox *chkShowBarcode;

protected:
    void done(int result) override;

private:
    void sendReadRequest();
    void showBarcode();
    void unload();
};
