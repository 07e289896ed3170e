/*
 * Writes a text log of port traffic in which each entry carries a time counted from StartLog. The
 * methods that log take the lock and write nothing without an open file; write and header check
 * neither and count on their caller for both. m_last and m_lastCheck carry over between calls and
 * decide whether a chunk continues the current line or gets a new header.
 */
#include "CTrafficLog.h"

#include <ctime>

CTrafficLog::CTrafficLog(BusClock *clock)
    : m_clock(clock ? clock : &BusClock::system())
{}

CTrafficLog::~CTrafficLog()
{
    StopLog();
}

QString CTrafficLog::dateText()
{
    static const char *const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    // localtime_r fills the local struct, where localtime would share one static buffer between
    // threads.
    localtime_r(&now, &t);
    char text[64];
    std::snprintf(text, sizeof text, "%s %s %2d %02d:%02d:%02d %d", days[t.tm_wday % 7],
                  months[t.tm_mon % 12], t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
                  t.tm_year + 1900);
    return QString::fromLatin1(text);
}

bool CTrafficLog::StartLog(const QString &path)
{
    // StopLog takes m_lock itself and the mutex is not re-entrant, so this call must come before
    // the guard.
    StopLog();
    std::lock_guard guard(m_lock);
    m_file = std::fopen(path.toLocal8Bit().constData(), "wb");
    if (!m_file)
        return false;
    m_start = m_clock->nowMs();
    m_last = None;
    char text[128];
    std::snprintf(text, sizeof text, "%8u ms ---- LOG start : %s   ", 0u,
                  dateText().toLatin1().constData());
    write(text);
    return true;
}

void CTrafficLog::StopLog()
{
    std::lock_guard guard(m_lock);
    if (!m_file)
        return;
    char text[128];
    std::snprintf(text, sizeof text, "\n%8u ms ---- LOG stop : %s\n",
                  unsigned(m_clock->nowMs() - m_start), dateText().toLatin1().constData());
    write(text);
    std::fclose(m_file);
    m_file = nullptr;
}

bool CTrafficLog::isOpen() const
{
    std::lock_guard guard(m_lock);
    return m_file != nullptr;
}

quint32 CTrafficLog::logTime() const
{
    std::lock_guard guard(m_lock);
    return m_file ? quint32(m_clock->nowMs() - m_start) : 0;
}

void CTrafficLog::write(const char *text)
{
    // The log is a text file of the other system: every line break is CR LF.
    for (const char *p = text; *p; ++p) {
        // Callers pass a bare line feed; a text that already held CR LF would come out as CR CR
        // LF.
        if (*p == '\n')
            std::fputc('\r', m_file);
        std::fputc(*p, m_file);
    }
}

void CTrafficLog::dashLine(const QString &text)
{
    std::lock_guard guard(m_lock);
    if (!m_file)
        return;
    char head[32];
    std::snprintf(head, sizeof head, "\n%8u ms ---- ", unsigned(m_clock->nowMs() - m_start));
    write(head);
    write(text.toLatin1().constData());
    // With no direction set, the next data call writes a header, so its bytes do not run on behind
    // this text.
    m_last = None;
    std::fflush(m_file);
}

void CTrafficLog::plainLine(quint32 atMs, const QString &text)
{
    std::lock_guard guard(m_lock);
    if (!m_file)
        return;
    char head[32];
    std::snprintf(head, sizeof head, "\n%8u ms ", atMs);
    write(head);
    write(text.toLatin1().constData());
}

// Both arrow forms take five characters after "ms", so the hex bytes of both directions line up in
// columns.
void CTrafficLog::header(Direction direction, quint64 now)
{
    char head[32];
    std::snprintf(head, sizeof head, direction == Receive ? "\n%8u ms <== " : "\n%8u ms  ==>",
                  unsigned(now - m_start));
    write(head);
    m_last = direction;
}

void CTrafficLog::data(Direction direction, const quint8 *bytes, int count)
{
    std::lock_guard guard(m_lock);
    if (!m_file || count <= 0)
        return;
    const quint64 now = m_clock->nowMs();
    // A gap of 40 ms in the same direction may still join the line; at 41 ms a new header is due.
    if (!(m_last == direction && now - m_lastCheck <= JoinMs))
        header(direction, now);
    m_lastCheck = now;
    for (int i = 0; i < count; ++i) {
        char hex[8];
        std::snprintf(hex, sizeof hex, " %02X", bytes[i]);
        write(hex);
        // A byte other than 0xFE clears the direction, and a 0xFE with bytes behind it opens a new
        // line: in a fresh chunk 06 FE 06 gives two headers, 06 FE just one.
        if (bytes[i] != 0xFE)
            m_last = None;
        else if (i != count - 1)
            header(direction, now);
    }
    std::fflush(m_file);
}
