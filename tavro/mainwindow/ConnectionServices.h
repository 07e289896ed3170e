#pragma once

#include "EnablingRules.h"
#include "MainWindowServices.h"
#include "ReaderHost.h"

#include <functional>

class StatusBarView;
class TavroApp;

// What the connection handling and the reader commands ask of the main
// window, answered by the application's own objects: the version request
// goes out through the reader commands, the reply clock starts, the
// connection handling refreshes its labels. The window itself is reached
// only through the status bar view and the caption, both optional, so
// start-up runs the same with and without a window.
class ConnectionServices : public MainWindowServices, public ReaderHost, public EnablingRules
{
public:
    explicit ConnectionServices(TavroApp &app)
        : m_app(app)
    {}

    void setStatusBar(StatusBarView *statusBar) { m_statusBar = statusBar; }
    // The caption goes to the start sequence, which adds the program name.
    void setCaptionHandler(std::function<void(const QString &)> handler)
    {
        m_caption = std::move(handler);
    }

    // The enabling rules of the main window's menus and toolbar.
    void setUiStateHandlers(std::function<void()> updateUiState,
                            std::function<void()> applyMenuVisibility)
    {
        m_updateUiState = std::move(updateUiState);
        m_applyMenuVisibility = std::move(applyMenuVisibility);
    }

    // The main window's user button strip and routing panel, which the
    // protocol switch reloads and shows or hides.
    struct UserCommandHandlers
    {
        std::function<void()> loadUserButtons;
        std::function<void(bool)> switchRouterPanel;
        std::function<bool()> routerPanelChecked;
    };
    void setUserCommandHandlers(UserCommandHandlers handlers)
    {
        m_userCommands = std::move(handlers);
    }

    // MainWindowServices
    void requestVersion() override;
    void loadUserButtons() override
    {
        if (m_userCommands.loadUserButtons)
            m_userCommands.loadUserButtons();
    }
    void switchRouterPanel(bool on) override
    {
        if (m_userCommands.switchRouterPanel)
            m_userCommands.switchRouterPanel(on);
    }
    bool routerPanelChecked() const override
    {
        return m_userCommands.routerPanelChecked && m_userCommands.routerPanelChecked();
    }
    void updateUiState() override
    {
        if (m_updateUiState)
            m_updateUiState();
    }
    void applyMenuVisibility() override
    {
        if (m_applyMenuVisibility)
            m_applyMenuVisibility();
    }
    void setHourglass(bool on) override;
    // Through the window registry ("frmPolling").
    void unloadPollingWindow() override;
    // Until the error window exists, its lines go to a message box.
    void showErrorLines(const QString &title, const QStringList &lines) override;
    // The auxiliary port's errors go to the error-message window, as the
    // reader port's do.
    void addErrorLine(const QString &line) override;
    void clearPortLabel() override;
    void startUhr(bool clearLabel) override;
    void setCaption(const QString &caption) override;

    // ReaderHost
    // loadUserTimer with an empty list.
    void stopUserSchedule() override;
    void monitorEchoAscii(const QByteArray &line) override;
    void monitorEchoAsciiReceived(const QByteArray &chunk) override;
    void monitorAppendAuxByte(quint8 b) override;
    void clearAsciiReplyBuffer() override;
    void versionsTipHide() override;
    void clearVersionLabel() override;
    void clearReaderStatus() override;
    bool connectionOpen() const override;
    ConnectionType connectionType() const override;
    void usbResetProcedure() override;
    void showNoPortSelected() override;
    void showDst() override;
    void showPort() override;
    void setPortToolTip(const QString &text) override;
    void loadKelvoSettings() override;
    void setBusyCursor(bool busy) override { setHourglass(busy); }
    void suppressSounds(bool suppress) override;

private:
    TavroApp &m_app;
    StatusBarView *m_statusBar = nullptr;
    std::function<void(const QString &)> m_caption;
    std::function<void()> m_updateUiState;
    std::function<void()> m_applyMenuVisibility;
    UserCommandHandlers m_userCommands;
    bool m_hourglass = false;
};
