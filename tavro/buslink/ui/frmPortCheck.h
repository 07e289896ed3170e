#pragma once

#include "PortCheckScan.h"

#include <QDialog>

#include <functional>

class CIniFile;
class QGroupBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The port scanner: opens every COM number up to the highest one, lists the
// ports that are there and stores the ones the operator keeps for the Port
// menu of the next start. A thin window over PortCheckScan.
class frmPortCheck : public QDialog
{
    Q_OBJECT

public:
    // `inComMenu(n)`: the Port menu has an element for COM n.
    frmPortCheck(CIniFile &ini, PortProbe &probe, int maxComPort,
                 std::function<bool(int)> inComMenu, QWidget *parent = nullptr);

    // What "Save" reports afterwards (the program shows an information box).
    std::function<void()> savedNotice;

    PortCheckScan &scan() { return m_scan; }

    void enableButtons(bool enabled);
    void scanPorts();
    void showStep2();
    void savePorts();

private:
    void startScanClicked();
    void saveClicked();
    void showRows();
    // Brings the list in line with the scan's rows (the last one changes).
    void updateRows();
    void rowChanged(QTreeWidgetItem *item);

    CIniFile &m_ini;
    PortProbe &m_probe;
    int m_maxComPort;
    std::function<bool(int)> m_inComMenu;
    PortCheckScan m_scan;
    bool m_filling = false;
    QTreeWidget *m_list = nullptr;
    QGroupBox *m_step1 = nullptr;
    QGroupBox *m_step2 = nullptr;
    QLabel *m_lblStep1 = nullptr;
    QLabel *m_lblStep2 = nullptr;
    QPushButton *m_cmdScan = nullptr;
    QPushButton *m_cmdSave = nullptr;
    QPushButton *m_cmdClose = nullptr;
};
