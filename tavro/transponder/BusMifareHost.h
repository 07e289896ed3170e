#pragma once

#include "ModMifare.h"

#include <QElapsedTimer>

#include <functional>

class CommandSender;
class KelvoComm;
class ModFehlerAnzeigen;
class BusyInfoWindow;
class SendWait;
class WaitClock;
struct CancelState;

// The Mifare conversation on the reader bus: steps go out through the
// command sender, replies are awaited with SendWait (events run meanwhile, so
// the reply dispatcher sees every reply), outcomes go to the data window, the
// busy window and the reader-error boxes.
class BusMifareHost : public MifareHost
{
public:
    struct Services
    {
        CommandSender *sender = nullptr;
        SendWait *wait = nullptr;
        KelvoComm *dc = nullptr;
        CancelState *cancel = nullptr;
        const WaitClock *clock = nullptr; // none: the steady clock
        BusyInfoWindow *windows = nullptr;
        ModFehlerAnzeigen *errors = nullptr;
        std::function<void(const QString &)> dataToList;
        std::function<void(const QString &)> message;
        std::function<bool()> showAscii;
    };

    explicit BusMifareHost(const Services &services);

    void sendMifare(const QByteArray &data) override;
    int awaitStatus() override;
    QByteArray replyData() const override;
    qint64 nowMs() const override;
    bool cancelRequested() const override;
    void clearCancel() override;
    void runEvents() override;
    void clearReplyArrived() override;
    void recordReaderError(int status) override;
    void closeBusyWindow() override;
    void showDataLine(const QString &line) override;
    void showReaderError(const QString &context) override;
    void showMessage(const QString &text) override;
    bool showAscii() const override;

private:
    Services m_services;
    // Without a clock the select window runs on a steady clock, so a change
    // of the system time neither stretches nor cuts it.
    QElapsedTimer m_steady;
};
