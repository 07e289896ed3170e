#pragma once

#include "AutoLogOptions.h"

#include <QLocale>
#include <QString>

class LogClock;

// The logic of the log options dialog (frmLogOptions): an edited copy of the
// options, the state of its controls and the preview of sample log lines in
// exactly the chosen form. The dialog only shows what this decides; "Ok"
// hands `options` to AutoLog::applyOptions, "Cancel" drops it.
class LogOptionsChoice
{
public:
    // The options of "Timestamp format".
    enum TimeFormat { NoTimestamp = 0, DateAndClock = 1, Milliseconds = 2 };

    LogOptionsChoice(const AutoLogOptions &inForce, const LogClock &clock,
                     const QLocale &locale = QLocale::system());

    AutoLogOptions options; // the edited copy

    // lblInfo.
    static QString infoText();

    // What the controls show for the edited copy.
    bool logStandard() const { return !(options.LogFlags & AutoLogOptions::NoDataLines); }
    bool logBusRx() const { return options.LogFlags & AutoLogOptions::LogReceivedFrames; }
    bool logBusTx() const { return options.LogFlags & AutoLogOptions::LogSentFrames; }
    bool logLeadingDummies() const
    {
        return !(options.LogFlags & AutoLogOptions::NoLeadingDummies);
    }
    TimeFormat timeFormat() const;
    // Enabled states: the received marker with its box, the sent marker and
    // the dummies box with theirs, the delimiter with either.
    bool rxMarkerEnabled() const { return logBusRx(); }
    bool txMarkerEnabled() const { return logBusTx(); }
    bool leadingDummiesEnabled() const { return logBusTx(); }
    bool delimiterEnabled() const { return logBusRx() || logBusTx(); }

    // The operator's changes.
    void setFlag(qint32 bit, bool on);
    void setLogStandard(bool ticked) { setFlag(AutoLogOptions::NoDataLines, !ticked); }
    void setLogBusRx(bool ticked) { setFlag(AutoLogOptions::LogReceivedFrames, ticked); }
    void setLogBusTx(bool ticked) { setFlag(AutoLogOptions::LogSentFrames, ticked); }
    void setLogLeadingDummies(bool ticked) { setFlag(AutoLogOptions::NoLeadingDummies, !ticked); }
    // "no timestamp" sets flag 32 and leaves 16 as it is; "date and clock"
    // clears both; "milliseconds" sets 16 and clears 32.
    void setTimeFormat(TimeFormat format);
    void setRxMarker(const QString &text) { options.RxMarker = text; }
    void setTxMarker(const QString &text) { options.TxMarker = text; }
    void setByteDelimiter(const QString &text) { options.ByteDelimiter = text; }

    // The preview box: up to three sample lines, each ending in CR LF.
    QString preview() const;
    // The stamp of one sample line (ShowMilliseconds plays no part).
    QString sampleTimestamp() const;
    // Pairs of characters from the left joined by the delimiter; an odd last
    // character stands alone.
    QString hexWithDelimiter(const QString &hex) const;

    static constexpr const char *SampleDataLine = "000000000000000000000000 [EPC class1 Gen2]";
    static constexpr const char *SampleRxFrame =
        "FB113F41100000011001000C00000000000000000000000054C6FE";
    static constexpr const char *SampleTxFrame = "FD3F110B5702FE";
    static constexpr double SampleMilliseconds = 120000;

private:
    const LogClock &m_clock;
    QLocale m_locale;
};
