/*
 * Carries a Mifare conversation over the reader bus by handing each step to the service that does
 * it. A step is a send, a wait for its status, then a read of the reply from the receive buffer.
 * The sender, wait and communication services must be set. The others may be absent: their calls
 * then do nothing or give false, and the time comes from the built-in timer.
 */
#include "BusMifareHost.h"

#include "BusyInfoWindow.h"
#include "CancelState.h"
#include "CommandSender.h"
#include "KelvoComm.h"
#include "ModFehlerAnzeigen.h"
#include "ReaderState.h"
#include "SendWait.h"
#include "WaitUntil.h"

#include <QCoreApplication>
#include <QElapsedTimer>

BusMifareHost::BusMifareHost(const Services &services)
    : m_services(services)
{
    // nowMs() reads this timer when no clock is given, and elapsed() is undefined before start().
    // It counts from here, so only the difference between two results is a time.
    m_steady.start();
}

void BusMifareHost::sendMifare(const QByteArray &data)
{
    m_services.sender->sendBusCommandBytes(ModMifare::Command, data);
}

int BusMifareHost::awaitStatus()
{
    return m_services.wait->waitReplyError(ModMifare::Command);
}

QByteArray BusMifareHost::replyData() const
{
    // Cut to the length of the received message, so that bytes behind it in the buffer are not
    // taken for reply data.
    return m_services.dc->msgBufferRx().Value().left(m_services.dc->rxMessageLen());
}

qint64 BusMifareHost::nowMs() const
{
    if (m_services.clock)
        return m_services.clock->nowMs();
    return m_steady.elapsed();
}

bool BusMifareHost::cancelRequested() const
{
    return m_services.cancel && m_services.cancel->cancelRequested;
}

void BusMifareHost::clearCancel()
{
    if (m_services.cancel)
        m_services.cancel->cancelRequested = false;
}

void BusMifareHost::runEvents()
{
    QCoreApplication::processEvents();
}

void BusMifareHost::clearReplyArrived()
{
    m_services.sender->state().replyActivity.replySeen = false;
}

void BusMifareHost::recordReaderError(int status)
{
    // Every step result, also -1 (no reply; the error box tells it by the
    // reply activity) and -2 (a reply to another command).
    m_services.sender->state().lastReaderError = static_cast<qint16>(status);
}

void BusMifareHost::closeBusyWindow()
{
    if (m_services.windows)
        m_services.windows->hideBusyInfo();
}

void BusMifareHost::showDataLine(const QString &line)
{
    if (m_services.dataToList)
        m_services.dataToList(line);
}

void BusMifareHost::showReaderError(const QString &context)
{
    if (m_services.errors)
        m_services.errors->showReaderError(context, true);
}

void BusMifareHost::showMessage(const QString &text)
{
    if (m_services.message)
        m_services.message(text);
}

bool BusMifareHost::showAscii() const
{
    return m_services.showAscii && m_services.showAscii();
}
