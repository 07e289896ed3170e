/*
 * Holds a concentrator's settings in device units and converts them to and from milliseconds, bus
 * payloads and INI values. The firmware version decides which values exist and how wide they are,
 * so it must be set before values are set, loaded or received. The scheme id decides the unit of
 * the reading time. Payload lists are snapshots: setters, loads and replies change the fields but
 * not the lists, so initCfgSetStrings must run again before cfgSetString can return new values.
 */
#include "CHob.h"

#include "IniDocument.h"

#include <limits>

namespace {

const QString KeyReadingTime = QStringLiteral("Reading_Time");
const QString KeyFilterTime = QStringLiteral("FilterTime");
const QString KeyActiveReaders = QStringLiteral("ActiveReaders");
// Serves as the default for a missing key, which works because valid settings are not negative. A
// stored -1 therefore counts as absent.
constexpr qint32 NotInFile = -1;
constexpr qint32 OneByteMax = 0xFF;

QByteArray bytes(std::initializer_list<quint8> values)
{
    QByteArray out;
    for (quint8 v : values)
        out.append(char(v));
    return out;
}

} // namespace

CHob::CHob(QObject *parent)
    : QObject(parent)
{}

void CHob::setFirmwareVersion(qint32 value)
{
    m_firmware = value;
    // The gates and the width of the reading time depend on the firmware, so payloads built for
    // the previous version no longer fit.
    initCfgRequestStrings();
    initCfgSetStrings();
}

bool CHob::configurationEnable() const
{
    return m_configureAlways || m_scheme < SchemeNotConfigurable;
}

bool CHob::enable_Filter_Time() const
{
    return configurationEnable() && m_firmware > FilterTimeAbove;
}

bool CHob::enable_Active_Readers() const
{
    return configurationEnable() && m_firmware > ActiveReadersAbove;
}

qint32 CHob::Reading_Time() const
{
    // The raw field is kept and the unit chosen at each call, so a newly received scheme id
    // changes the result: a stored 4 is 1000 ms under an older scheme and 40 ms from
    // SchemeNotConfigurable on.
    const int unit = m_scheme < SchemeNotConfigurable ? OldReadingTimeUnitMs : TimeUnitMs;
    return qint32(m_readingTime) * unit;
}

void CHob::setReading_Time(qint32 ms)
{
    const int unit = m_scheme < SchemeNotConfigurable ? OldReadingTimeUnitMs : TimeUnitMs;
    // The field is one byte on the wire up to the wide firmware and a signed
    // 16-bit number after it; a value beyond it is held at its limit.
    const qint32 limit =
        m_firmware > WideReadingTimeAbove ? std::numeric_limits<qint16>::max() : OneByteMax;
    // The division drops the remainder: with the 250 ms unit, 1100 ms is stored as 4 and reads
    // back as 1000. With one-byte firmware 100000 ms would be 400 units and is held at 255.
    // Negative input ends at 0.
    m_readingTime = qint16(qBound(0, ms / unit, limit));
}

qint32 CHob::Filter_Time() const
{
    return m_firmware > FilterTimeAbove ? qint32(m_filterTime) * TimeUnitMs : 0;
}

void CHob::setFilter_Time(qint32 ms)
{
    // On firmware without a filter time the call is silently ignored and Filter_Time() stays 0.
    // Otherwise fractions of the 10 ms unit are lost: 1234 ms is stored as 123 and reads back as
    // 1230.
    if (m_firmware > FilterTimeAbove)
        m_filterTime = quint16((ms / TimeUnitMs) & 0xFFFF);
}

quint8 CHob::Active_Readers() const
{
    return m_firmware > ActiveReadersAbove ? m_activeReaders : 0;
}

void CHob::setActive_Readers(quint8 mask)
{
    if (m_firmware > ActiveReadersAbove)
        m_activeReaders = mask;
}

bool CHob::activeReader(int n) const
{
    if (n < 1 || n > ReaderCount)
        return false;
    // Reads the raw mask without the firmware gate that Active_Readers() applies.
    return (m_activeReaders >> (n - 1)) & 1;
}

void CHob::setActiveReader(int n, bool on)
{
    if (n < 1 || n > ReaderCount)
        return;
    const quint8 bit = quint8(1u << (n - 1));
    // Only the bit of reader n changes. With mask 0x05, switching reader 2 on gives 0x07, and then
    // switching reader 1 off gives 0x06.
    m_activeReaders = on ? quint8(m_activeReaders | bit) : quint8(m_activeReaders & ~bit);
}

QByteArray CHob::cfgRequest_IDX_CFG_SCHEME_ID() const
{
    // An empty array means that this firmware lacks the value; the list builders rely on that to
    // leave it out.
    return m_firmware > SchemeIdAbove ? bytes({IdxSchemeId, ModeRequest}) : QByteArray();
}

QByteArray CHob::cfgRequest_IDX_READING_TIME() const
{
    return bytes({IdxReadingTime, ModeRequest});
}

QByteArray CHob::cfgSet_IDX_READING_TIME() const
{
    const quint16 v = quint16(m_readingTime);
    // The wide form sends the low byte first: 300 is 0x012C and goes out as 80 38 2C 01. The
    // narrow form has room for one byte, which is why setReading_Time stops at 255 there.
    if (m_firmware > WideReadingTimeAbove)
        return bytes({IdxReadingTime, ModeSet, quint8(v & 0xFF), quint8(v >> 8)});
    return bytes({IdxReadingTime, ModeSet, quint8(v & 0xFF)});
}

QByteArray CHob::cfgRequest_IDX_FILTER_TIME() const
{
    return m_firmware > FilterTimeAbove ? bytes({IdxFilterTime, ModeRequest}) : QByteArray();
}

QByteArray CHob::cfgSet_IDX_FILTER_TIME() const
{
    if (m_firmware <= FilterTimeAbove)
        return {};
    return bytes({IdxFilterTime, ModeSet, quint8(m_filterTime & 0xFF), quint8(m_filterTime >> 8)});
}

QByteArray CHob::cfgRequest_IDX_ACTIVE_READERS() const
{
    return m_firmware > ActiveReadersAbove ? bytes({IdxActiveReaders, ModeRequest}) : QByteArray();
}

QByteArray CHob::cfgSet_IDX_ACTIVE_READERS() const
{
    return m_firmware > ActiveReadersAbove ? bytes({IdxActiveReaders, ModeSet, m_activeReaders})
                                           : QByteArray();
}

QByteArray CHob::cfgRequest(int idx) const
{
    switch (idx) {
    case IdxSchemeId:
        return cfgRequest_IDX_CFG_SCHEME_ID();
    case IdxReadingTime:
        return cfgRequest_IDX_READING_TIME();
    case IdxFilterTime:
        return cfgRequest_IDX_FILTER_TIME();
    case IdxActiveReaders:
        return cfgRequest_IDX_ACTIVE_READERS();
    default:
        return {};
    }
}

QByteArray CHob::cfgSet(int idx) const
{
    switch (idx) {
    case IdxReadingTime:
        return cfgSet_IDX_READING_TIME();
    case IdxFilterTime:
        return cfgSet_IDX_FILTER_TIME();
    case IdxActiveReaders:
        return cfgSet_IDX_ACTIVE_READERS();
    // The scheme id has no set payload, so it ends here as well; it can only be requested.
    default:
        return {};
    }
}

void CHob::initCfgRequestStrings()
{
    m_requests.clear();
    // Firmware 0x106, for example, yields three requests: 81 40, 80 40 and 00 40. The active
    // readers are skipped because 0x106 is not above 0x108.
    for (int idx : {IdxFilterTime, IdxReadingTime, IdxActiveReaders, IdxSchemeId}) {
        const QByteArray s = cfgRequest(idx);
        if (!IsEmptyArray(s))
            m_requests.append(s);
    }
}

void CHob::initCfgSetStrings()
{
    m_sets.clear();
    for (int idx : {IdxReadingTime, IdxFilterTime, IdxActiveReaders}) {
        // The payload copies the current field values, so call this after the last change and
        // before sending.
        const QByteArray s = cfgSet(idx);
        if (!IsEmptyArray(s))
            m_sets.append(s);
    }
}

QByteArray CHob::cfgRequestString(int n) const
{
    return n >= 1 && n <= m_requests.size() ? m_requests.at(n - 1) : QByteArray();
}

QByteArray CHob::cfgSetString(int n) const
{
    return n >= 1 && n <= m_sets.size() ? m_sets.at(n - 1) : QByteArray();
}

void CHob::cfgReceived(int idx, const QByteArray &valueBytes)
{
    // The cast to quint8 prevents sign extension, which would otherwise spoil the shifts and sums
    // below for bytes from 0x80 up.
    const auto at = [&valueBytes](int i) { return quint8(valueBytes.at(i)); };
    switch (idx) {
    case IdxSchemeId:
        if (valueBytes.size() < 4)
            return;
        // Low byte first: 20 01 46 20 gives 0x20460120, the first scheme for which
        // configurationEnable() is false unless m_configureAlways is set. Each byte is widened to
        // quint32 before shifting so that the top byte cannot overflow a signed int.
        m_scheme =
            quint32(at(0)) | quint32(at(1)) << 8 | quint32(at(2)) << 16 | quint32(at(3)) << 24;
        // Emitted after the scheme is stored, so that directly connected slots already see the new
        // scheme and time unit.
        emit configurationReceived();
        return;
    case IdxReadingTime:
        if (m_firmware > WideReadingTimeAbove) {
            if (valueBytes.size() < 2)
                return;
            m_readingTime = qint16(quint16(at(0) | at(1) << 8));
        } else if (!valueBytes.isEmpty()) {
            m_readingTime = at(0);
        }
        return;
    case IdxFilterTime:
        if (m_firmware > FilterTimeAbove && valueBytes.size() >= 2)
            m_filterTime = quint16(at(0) + 256 * at(1));
        return;
    case IdxActiveReaders:
        if (m_firmware > ActiveReadersAbove && !valueBytes.isEmpty())
            m_activeReaders = at(0);
        return;
    default:
        return;
    }
}

qint32 CHob::loadFromDocument(const IniDocument &file)
{
    const QString section = QLatin1String(Section);
    qint32 count = 0;
    const qint32 reading = parameterfile::number(file, section, KeyReadingTime, NotInFile);
    if (reading != NotInFile) {
        // The file holds milliseconds, so the conversion uses the scheme and firmware known at
        // this moment; set both before loading.
        setReading_Time(reading);
        ++count;
    }
    if (m_firmware > FilterTimeAbove) {
        const qint32 filter = parameterfile::number(file, section, KeyFilterTime, NotInFile);
        if (filter != NotInFile) {
            setFilter_Time(filter);
            ++count;
        }
    }
    if (m_firmware > ActiveReadersAbove) {
        // A mask outside one byte is refused rather than cut.
        const qint32 mask = parameterfile::number(file, section, KeyActiveReaders, NotInFile);
        // The lower bound also filters out a missing key, which arrives as -1. A mask of 300 is
        // neither stored nor counted.
        if (mask >= 0 && mask <= OneByteMax) {
            setActive_Readers(quint8(mask));
            ++count;
        }
    }
    return count;
}

void CHob::saveToDocument(IniDocument &file, bool deleteOld) const
{
    const QString section = QLatin1String(Section);
    if (deleteOld)
        file.removeSection(section);
    // Saved in milliseconds, not device units, so the value keeps its meaning under another
    // scheme: 1000 ms loads as 4 units of 250 ms or 100 units of 10 ms.
    file.setValue(section, KeyReadingTime, QString::number(Reading_Time()));
    // A key whose gate is closed is not written. Without deleteOld, an entry already in the
    // section for it stays as it was.
    if (m_firmware > FilterTimeAbove)
        file.setValue(section, KeyFilterTime, QString::number(Filter_Time()));
    if (m_firmware > ActiveReadersAbove)
        file.setValue(section, KeyActiveReaders, QString::number(m_activeReaders));
}
