#pragma once

#include "CIniFile.h"
#include "CSender.h"
#include "ComPortMap.h"
#include "KelvoComm.h"
#include "MainConnection.h"
#include "MainWindowServices.h"
#include "TestSupport.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace conntest {

// A message box the code under test showed.
struct Box
{
    QString text;
    QString title;
};

// The main window as the connection handling sees it: counts what it was
// asked to do; the version request goes out on the bus as the reader command
// library sends it (command 2 without data to the destination).
struct FakeWindow : MainWindowServices
{
    MainConnection *connection = nullptr;
    int versionRequests = 0;
    int uiUpdates = 0;
    int menuVisibility = 0;
    int userButtons = 0;
    QList<bool> routerPanel;
    int pollingUnloads = 0;
    QStringList errorTitles;
    QList<QStringList> errorLines;
    QList<quint8> auxBytes;

    void requestVersion() override
    {
        ++versionRequests;
        if (!connection || !connection->state.busMode)
            return;
        KelvoComm &dc = connection->dc();
        dc.setTxCMD(2);
        dc.msgBufferTx().Clear();
        dc.sendMessageBuffer();
    }
    void updateUiState() override { ++uiUpdates; }
    void applyMenuVisibility() override { ++menuVisibility; }
    void loadUserButtons() override { ++userButtons; }
    void switchRouterPanel(bool on) override { routerPanel.append(on); }
    void unloadPollingWindow() override { ++pollingUnloads; }
    void showErrorLines(const QString &title, const QStringList &lines) override
    {
        errorTitles.append(title);
        errorLines.append(lines);
    }
    void monitorAppendAuxByte(quint8 b) override { auxBytes.append(b); }
    void addErrorLine(const QString &line) override { errorWindowLines.append(line); }
    QStringList errorWindowLines;
};

// The connection handling with a fresh settings file, a fake window, the
// broadcaster and recorded boxes.
struct ConnectionRig
{
    explicit ConnectionRig(const QString &name = QStringLiteral("connection"))
        : ini(testsupport::freshDir(name) + QStringLiteral("/tavro.ini"))
        , portMap(testsupport::freshDir(name) + QStringLiteral("/comports.ini"))
    {
        MainConnection::Services services;
        services.ini = &ini;
        services.portMap = &portMap;
        services.broadcaster = &broadcaster;
        services.window = &window;
        services.presenter = [this](const QString &text, const QString &title, int) {
            boxes.push_back({text, title});
            return 1;
        };
        connection = std::make_unique<MainConnection>(services);
        window.connection = connection.get();
        QObject::connect(&broadcaster, &CSender::broadcast,
                         [this](qint16 code) { broadcasts.append(code); });
    }

    MainConnection &conn() { return *connection; }
    MainConnectionState &state() { return connection->state; }

    CIniFile ini;
    // The COM numbers the connection opens; a test maps its own
    // (portMap.mapPort()).
    ComPortMap portMap;
    CSender broadcaster;
    FakeWindow window;
    std::vector<Box> boxes;
    QList<int> broadcasts;
    std::unique_ptr<MainConnection> connection;
};

} // namespace conntest
