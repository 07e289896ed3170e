#pragma once

#include <QDialog>

class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class TavroApp;

// The About box: program icon and name, version, the maker's line, the
// installed components and the buttons "&Copy Info", "OK" and
// "&System Info". Opened modal by the About command (never twice: the
// application's aboutBoxLoaded is set while it is open).
class frmAbout : public QDialog
{
    Q_OBJECT

public:
    // `usbMenuEnabled`: the USB radio library initialised at start.
    frmAbout(TavroApp &app, bool usbMenuEnabled, QWidget *parent = nullptr);
    ~frmAbout() override;

    // Fills the component list; `full` adds every component file.
    void showInstallInfos(bool full);
    // Builds the clipboard text (the settings file's password masked), puts
    // it on the clipboard and returns it.
    QString copyInstallInfo();
    // "&System Info": the system information tool named in the machine-wide
    // store, else the message that there is none.
    void StartSysInfo();

    QListWidget *lbInstallInfos() const { return m_list; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TavroApp &m_app;
    bool m_usbMenuEnabled;
    QLabel *m_icon;
    QListWidget *m_list;
    QPushButton *m_ok;
    QMenu *m_popup;
};
