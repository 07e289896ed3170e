#pragma once

#include "ModFehlerAnzeigen.h"
#include "QuickSearch.h"
#include "ReaderMessageWindow.h"

#include <functional>

class QWidget;
class TavroApp;

// What the quick device detection asks of the main window: the connection
// state, the routing switch, the explanatory boxes and bringing the main
// window to the front.
class MainQuickSearchHost : public QuickSearchHost, public ReaderMessageWindow
{
public:
    MainQuickSearchHost(TavroApp &app, QWidget *mainWindow);

    // The routing panel's untick ("activate routing" and its handler); the
    // routing flag alone without a panel.
    std::function<void()> switchOffRoutingHandler;

    // QuickSearchHost
    bool connectionOpen() const override;
    ConnectionType connectionType() const override;
    QString portToolTip() const override;
    void switchOffRouting() override;
    void showNoPortSelected() override { m_boxes.showNoPortSelected(); }
    void showNoAnswer() override { m_boxes.showNoAnswer(); }
    void showQuickDetectError() override { m_boxes.showQuickDetectError(); }
    void bringMainWindowToFront() override;

    // ReaderMessageWindow
    void resetCursor() override;
    void playSystemSound(const QString &name) override;
    void showMessage(const QString &title, const QString &text) override;
    void activateMainWindow() override { bringMainWindowToFront(); }

private:
    TavroApp &m_app;
    QWidget *m_mainWindow;
    ModFehlerAnzeigen m_boxes;
};
