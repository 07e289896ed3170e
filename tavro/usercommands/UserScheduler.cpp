/*
 * Plays a comma-separated command list: loadUserTimer parses it, sends the first command itself
 * and starts the timer, and userTimerTick then sends the current entry and counts down. All sends
 * go through startUserCommand, which also sets the timer to the interval of the entry just sent,
 * so an interval is the wait after its command. m_schedule holds the position between ticks, and
 * an empty first entry marks a stopped schedule.
 */
#include "UserScheduler.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

UserScheduler::UserScheduler(UserScheduleHost &host, UserScheduleTimer &timer)
    : m_host(host)
    , m_timer(timer)
{}

qint16 UserScheduler::numberField(const QString &field)
{
    // Text after the number is ignored, so "12ms" gives 12 and "1e5" gives 1.
    static const QRegularExpression leading(QStringLiteral(R"(^\s*([+-]?(\d+\.?\d*|\.\d+)))"));
    const QRegularExpressionMatch m = leading.match(field);
    if (!m.hasMatch())
        return 0;
    bool ok = false;
    double value = m.captured(1).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return 0;
    // Halves go to the even neighbour, as the settings file's numbers do.
    value = std::nearbyint(value);
    // The limits come before the cast, since converting an out-of-range double is undefined;
    // "40000" gives 32767.
    if (value > std::numeric_limits<qint16>::max())
        return std::numeric_limits<qint16>::max();
    if (value < std::numeric_limits<qint16>::min())
        return std::numeric_limits<qint16>::min();
    return static_cast<qint16>(value);
}

int UserScheduler::timerPeriod(qint16 interval)
{
    return interval < minimumIntervalMs ? minimumIntervalMs : interval;
}

void UserScheduler::setUserEntryCommand(int index, const QString &text)
{
    UserSchedule::Entry &e = m_schedule.entry(index);
    if (m_host.busMode())
        e.commandBytes.AppendHexString(text, true);
    else
        e.commandText = text;
}

void UserScheduler::loadUserTimer(const QString &text, qint16 mode)
{
    m_timer.stop();
    if (text.isEmpty()) {
        m_schedule.mode = 0;
        // Emptying entry 1 is what makes a tick that still arrives stop the timer instead of
        // sending.
        m_schedule.entry(1).commandBytes.Clear();
        m_schedule.entry(1).commandText.clear();
        return;
    }
    const QStringList fields = text.split(QLatin1Char(','));
    m_schedule = UserSchedule{};
    setUserEntryCommand(1, fields[0]);
    m_schedule.current = 1;
    m_schedule.last = 1;
    // Sent before the repeat count and interval are read, so a lone "C" goes out once and the
    // timer stays off.
    startUserCommand(mode);
    if (fields.size() < 3)
        return;

    UserSchedule::Entry &first = m_schedule.entry(1);
    first.repeat = numberField(fields[1]);
    // The send above counts as the first: "C,3,100" leaves 2 for the timer, three sends in all in
    // modes 0 and 1.
    m_schedule.countdown = first.repeat > 0 ? static_cast<quint16>(first.repeat - 1) : 0;
    first.interval = numberField(fields[2]);

    m_schedule.mode = mode;
    m_schedule.destIndex = 0;
    if (mode == 2) {
        const int highest = m_host.destinationMenuHighestIndex();
        m_schedule.destCount = static_cast<quint16>(highest > 0 ? highest : 0);
        if (m_schedule.destCount > 0)
            m_schedule.destIndex = 1;
    } else {
        m_schedule.destCount = 0;
    }

    if (fields.size() > 3) {
        parseUserEntries(fields);
        if (m_schedule.last > 1 && m_schedule.countdown == 0)
            m_schedule.current = 2;
    } else if (first.repeat == 1) {
        return;
    }
    // startUserCommand ran while the interval was still 0 and left the minimum period, so the real
    // one is set before starting.
    m_timer.setInterval(timerPeriod(first.interval));
    m_timer.start();
}

void UserScheduler::parseUserEntries(const QStringList &fields)
{
    // Entry n's command is field 3(n-1)+1 (counted from 1).
    for (int n = 2; n <= UserSchedule::maxEntries; ++n) {
        // Entry 2 starts at index 3 and entry 20 at index 57; fields from index 60 on are ignored.
        const qsizetype at = 3 * (n - 1);
        if (at >= fields.size())
            break;
        UserSchedule::Entry &e = m_schedule.entry(n);
        e.repeat = 0;
        e.interval = 0;
        setUserEntryCommand(n, fields[at]);
        m_schedule.last = static_cast<quint16>(n);
        if (at + 1 < fields.size())
            e.repeat = numberField(fields[at + 1]);
        if (at + 2 < fields.size())
            e.interval = numberField(fields[at + 2]);
    }
}

void UserScheduler::startUserCommand(qint16 mode)
{
    const UserSchedule::Entry &e = m_schedule.entry(m_schedule.current);
    if (m_host.busMode()) {
        QByteArray frame;
        const QByteArray data = e.commandBytes.Count() > 0 ? e.commandBytes.Value() : QByteArray();
        if (mode == 1) {
            frame.append(char(0xFD));
            frame.append(char(m_host.txDst()));
            frame.append(char(m_host.txSrc()));
        } else if (mode == 2) {
            frame.append(char(0xFD));
            frame.append(char(m_host.destinationMenuAddress(m_schedule.destIndex)));
            frame.append(char(m_host.txSrc()));
        }
        frame.append(data);
        m_host.sendTransmitBuffer(frame);
    } else {
        m_host.sendAsciiFrame(e.commandText);
    }
    m_timer.setInterval(timerPeriod(e.interval));
}

bool UserScheduler::userCountdownStep()
{
    // countdown is unsigned, so stepping below 0 would wrap to 65535.
    if (m_schedule.countdown != 0)
        --m_schedule.countdown;
    return m_schedule.countdown == 0;
}

void UserScheduler::nextUserEntry()
{
    // After the last entry the list begins again at 1, so a list of several entries goes round
    // until it is stopped.
    m_schedule.current = m_schedule.current >= m_schedule.last ? 1 : m_schedule.current + 1;
    const qint16 repeat = m_schedule.entry(m_schedule.current).repeat;
    // A negative count would wrap to tens of thousands of sends; it sends once.
    m_schedule.countdown = static_cast<quint16>(repeat > 0 ? repeat : 0);
}

void UserScheduler::userTimerTick()
{
    const UserSchedule::Entry &first = m_schedule.entry(1);
    if (first.commandBytes.Count() == 0 && first.commandText.isEmpty()) {
        m_timer.stop();
        return;
    }
    if (m_schedule.mode == 2) {
        startUserCommand(2);
        m_host.startReplyClock();
        // One step of the countdown covers a whole pass over the destinations, not a single send.
        ++m_schedule.destIndex;
        if (m_schedule.destIndex <= m_schedule.destCount)
            return;
        m_schedule.destIndex = 0;
        if (userCountdownStep())
            m_timer.stop();
        return;
    }
    startUserCommand(m_schedule.mode);
    m_host.startReplyClock();
    if (!userCountdownStep())
        return;
    // A lone entry with repeat 0 is not stopped here: its countdown stays 0 and it is sent again
    // at the next tick.
    if (m_schedule.last > 1)
        nextUserEntry();
    else if (first.repeat != 0)
        m_timer.stop();
}

void UserScheduler::replyReceived()
{
    if (!stressTest || !m_timer.isActive())
        return;
    // Restarting makes the wait count from the reply; the next send puts the entry's own interval
    // back.
    m_timer.stop();
    m_timer.setInterval(timerPeriod(stressInterval));
    m_timer.start();
}

void UserScheduler::restartUserTimer(int intervalMs)
{
    stressInterval = qint16(qBound(0, intervalMs, 32767));
    replyReceived();
}
