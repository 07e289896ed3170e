#pragma once

#include "ReaderReplyParsers.h"

#include <QByteArray>
#include <QString>

struct CancelState;
class KelvoComm;
class ModFehlerAnzeigen;
class ReaderMessageWindow;
class BusyInfoWindow;
class SendWait;
struct ReaderState;

// The Reader menu's "Get Prog-S/H info": asks a bus reader for the
// identifiers of the two programs it carries (Prog-S, then Prog-H) and shows
// what it reported. While the two requests run, the bus reply dispatcher
// hands replies 23 and 9 to this object's parsers.
class modGetReadersProgramming : public ReaderReplyParsers
{
public:
    struct Services
    {
        KelvoComm *dc = nullptr;
        SendWait *wait = nullptr;
        CancelState *cancel = nullptr;
        BusyInfoWindow *windows = nullptr; // the busy dialog
        ModFehlerAnzeigen *errors = nullptr;
        ReaderMessageWindow *message = nullptr;
    };

    static constexpr int CmdProgS = 23;
    static constexpr quint8 ProgSQuery = 0x00;
    static constexpr int CmdParameter = 9;
    static constexpr quint8 ProgHArea = 0x07;
    static constexpr quint8 ProgHQuery = 0x40;
    static constexpr quint8 NoDataError = 0x33;

    explicit modGetReadersProgramming(ReaderState &state);
    void setServices(const Services &services) { m_services = services; }

    // The menu action: both requests under the busy dialog, then the result.
    void showReaderProgramming();
    // Both requests; true when both replies came. A failure shows the reader
    // error (or the time-out) of the failed request.
    bool queryReaderProgramming();
    bool requestProgS();
    bool requestProgH();
    // The result window.
    void showProgrammingInfo();

    // ReaderReplyParsers
    bool programmingInfoRunning() const override { return progInfoActive; }
    void parseProgS(const QByteArray &data, quint8 errorCode) override;
    void parseProgH(const QByteArray &data) override;

    // The bytes from `from` on, each as two or more hexadecimal digits,
    // separated by one blank.
    static QString hexList(const QByteArray &data, int from);

    bool progInfoActive = false;
    QString progSText;
    QString progHText;

private:
    bool request(int command, const QByteArray &data, bool &doneFlag);

    ReaderState &m_state;
    Services m_services;
};
