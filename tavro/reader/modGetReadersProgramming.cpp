/*
 * Asks the reader for two program identifiers, one request after the other, and shows both in a
 * message window. showReaderProgramming drives the run: it raises progInfoActive, sends the
 * requests through request(), and the parsers turn the replies into progSText and progHText. Those
 * two strings are the only link between the replies and the window, so they are cleared before
 * each run.
 */
#include "modGetReadersProgramming.h"

#include "BusyInfoWindow.h"
#include "CancelState.h"
#include "KelvoComm.h"
#include "ModFehlerAnzeigen.h"
#include "ReaderMessageWindow.h"
#include "ReaderState.h"
#include "SendWait.h"

#include <QStringList>

namespace {

const QString CrLf = QStringLiteral("\r\n");

} // namespace

modGetReadersProgramming::modGetReadersProgramming(ReaderState &state)
    : m_state(state)
{}

QString modGetReadersProgramming::hexList(const QByteArray &data, int from)
{
    QStringList parts;
    // The cast to quint8 keeps bytes from 0x80 up from turning negative. Bytes 00 07 AB with from
    // = 1 give "07 AB"; a start at or past the end gives an empty string.
    for (qsizetype i = from; i < data.size(); ++i)
        parts << QStringLiteral("%1").arg(quint8(data.at(i)), 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(QLatin1Char(' '));
}

void modGetReadersProgramming::showReaderProgramming()
{
    progSText.clear();
    progHText.clear();
    if (m_services.windows)
        m_services.windows->showBusyInfo(QStringLiteral("requesting information..."),
                                         QStringLiteral("retrieving \"prog-s\""),
                                         BusyInfoWindow::Cancel::Offered);
    progInfoActive = true;
    bool ok = false;
    try {
        ok = queryReaderProgramming();
    } catch (...) {
        // The flag must drop on an exception too, or programmingInfoRunning() would go on
        // reporting a run that has ended.
        progInfoActive = false;
        throw;
    }
    progInfoActive = false;
    if (m_services.windows)
        m_services.windows->hideBusyInfo();
    if (ok)
        showProgrammingInfo();
}

bool modGetReadersProgramming::request(int command, const QByteArray &data, bool &doneFlag)
{
    if (!m_services.dc || !m_services.wait)
        return false;
    KelvoComm &dc = *m_services.dc;
    dc.setTxCMD(command);
    dc.msgBufferTx().Clear();
    for (char b : data)
        dc.msgBufferTx().AppendByte(quint8(b));
    if (m_services.cancel)
        m_services.cancel->cancelRequested = false;
    // doneFlag refers to a flag in the shared reader state. It is cleared before sending so that a
    // reply to an earlier request cannot pass for this one.
    doneFlag = false;
    m_services.wait->setAcceptedErrors({});
    return m_services.wait->sendAndWait(doneFlag);
}

bool modGetReadersProgramming::requestProgS()
{
    return request(CmdProgS, QByteArray(1, char(ProgSQuery)), m_state.flags.progSReceived);
}

bool modGetReadersProgramming::requestProgH()
{
    QByteArray data;
    data.append(char(ProgHArea));
    data.append(char(ProgHQuery));
    return request(CmdParameter, data, m_state.flags.parameterReplyReceived);
}

bool modGetReadersProgramming::queryReaderProgramming()
{
    // The second request is sent only if the first succeeded, so a failure leads to one error
    // report, not two.
    if (requestProgS() && requestProgH())
        return true;
    // The busy dialog is closed before the error is shown; the caller's later hideBusyInfo is then
    // a repeat.
    if (m_services.windows)
        m_services.windows->hideBusyInfo();
    if (m_services.errors)
        m_services.errors->showReaderError(QString(), false);
    return false;
}

void modGetReadersProgramming::parseProgS(const QByteArray &data, quint8 errorCode)
{
    progSText.clear();
    if (errorCode == NoDataError || data.size() < 3 || data.at(0) != 0) {
        progSText = QStringLiteral("0");
        return;
    }
    // Low byte first: 0x34 at index 6 and 0x12 at index 7 give 18 * 256 + 52 = "4660". Replies of
    // 3 to 7 bytes are shown as hex from index 2.
    if (data.size() >= 8)
        progSText = QString::number(quint8(data.at(7)) * 256 + quint8(data.at(6)));
    else
        progSText = hexList(data, 2);
}

void modGetReadersProgramming::parseProgH(const QByteArray &data)
{
    progHText.clear();
    // The reply must start with the area byte that requestProgH sent. After it the number is low
    // byte first: 07 2C 01 gives "300", while a two-byte reply shows its one value byte in hex.
    if (data.size() < 2 || quint8(data.at(0)) != ProgHArea) {
        progHText = QStringLiteral("not available");
        return;
    }
    if (data.size() >= 3)
        progHText = QString::number(quint8(data.at(2)) * 256 + quint8(data.at(1)));
    else
        progHText = hexList(data, 1);
}

void modGetReadersProgramming::showProgrammingInfo()
{
    ReaderMessageWindow *message = m_services.message;
    if (!message)
        return;
    message->playSystemSound(QStringLiteral("SystemAsterisk"));
    const QString text = QStringLiteral("The device reported :") + CrLf + CrLf +
                         QStringLiteral("Prog-S = ") + progSText + CrLf + CrLf +
                         QStringLiteral("Prog-H = ") + progHText + CrLf;
    message->showPlainMessage(QStringLiteral("Tavro : device configuration info"), text);
}
