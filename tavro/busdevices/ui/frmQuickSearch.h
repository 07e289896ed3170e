#pragma once

#include "QuickSearch.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

// "quick device detection": finds the one device on the open port. A thin
// window over QuickSearch; it is the search's host for its own window parts
// and passes the rest (connection, routing, the boxes) to the main window's
// host.
class frmQuickSearch : public QDialog, public QuickSearchHost
{
    Q_OBJECT

public:
    frmQuickSearch(QuickSearch &search, QuickSearchHost &mainWindow, bool highBaudrates,
                   QWidget *parent = nullptr);

    QPushButton *buttonStart() const { return m_buttonStart; }
    QCheckBox *checkBoxAutoStart() const { return m_autoStart; }
    QCheckBox *checkBoxHighBaudrates() const { return m_highBaudrates; }
    QLabel *lblMessage() const { return m_lblMessage; }

    // QuickSearchHost
    bool connectionOpen() const override { return m_main.connectionOpen(); }
    ConnectionType connectionType() const override { return m_main.connectionType(); }
    QString portToolTip() const override { return m_main.portToolTip(); }
    void switchOffRouting() override { m_main.switchOffRouting(); }
    void showNoPortSelected() override { m_main.showNoPortSelected(); }
    void showNoAnswer() override { m_main.showNoAnswer(); }
    void showQuickDetectError() override { m_main.showQuickDetectError(); }
    void bringMainWindowToFront() override { m_main.bringMainWindowToFront(); }
    void announceDevice(const QString &title, const QString &text, const QString &more) override;
    void hideSearchWindow() override { hide(); }
    void showSearchWindow() override { show(); }
    void closeSearchWindow() override { close(); }

protected:
    bool event(QEvent *event) override;

private:
    QuickSearch &m_search;
    QuickSearchHost &m_main;
    QLabel *m_lblMessage = nullptr;
    QPushButton *m_buttonStart = nullptr;
    QCheckBox *m_highBaudrates = nullptr;
    QCheckBox *m_autoStart = nullptr;
};
