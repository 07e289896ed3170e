#include "FftModel.h"

#include <QScopeGuard>

#include <cmath>

quint8 FftModel::storedChannel(qint32 value)
{
    return value >= 1 && value <= 3 ? quint8(value) : quint8(1);
}

qint32 FftModel::storedSampleRate(qint32 value)
{
    return value == 520 || value == 1040 || value == 2080 ? value : 1040;
}

int FftModel::storedStyle(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype end = 0;
    if (end < t.size() && (t[0] == u'-' || t[0] == u'+'))
        ++end;
    while (end < t.size() && t[end].isDigit())
        ++end;
    bool ok = false;
    const qint64 v = t.left(end).toLongLong(&ok);
    if (!ok)
        return Lines;
    return int(qBound<qint64>(Lines, v, Bubbles));
}

QByteArray FftModel::startRequest(qint32 sampleRateKhz, quint8 channel)
{
    QByteArray d;
    d.append(char(StartSampling));
    d.append(char(SubCommandTag));
    d.append(char(SampleCount & 0xFF));
    d.append(char((SampleCount >> 8) & 0xFF));
    d.append(char(sampleRateKhz & 0xFF));
    d.append(char((sampleRateKhz >> 8) & 0xFF));
    d.append(char(channel));
    return d;
}

QByteArray FftModel::blockRequest(int block)
{
    QByteArray d;
    d.append(char(ReadBlock));
    d.append(char(SubCommandTag));
    d.append(char(block & 0xFF));
    d.append(char((block >> 8) & 0xFF));
    return d;
}

bool FftModel::isStartReply(const QByteArray &data)
{
    return data.size() >= 2 && quint8(data[0]) == StartSampling && quint8(data[1]) == SubCommandTag;
}

bool FftModel::isBlockReply(const QByteArray &data)
{
    return data.size() >= 2 && quint8(data[0]) == ReadBlock && quint8(data[1]) == SubCommandTag;
}

qint32 FftModel::fftPunkt(int index) const
{
    return index >= 1 && index <= Points ? m_points[index] : 0;
}

void FftModel::setFftPunkt(int index, qint32 value)
{
    if (index >= 1 && index <= Points)
        m_points[index] = value;
}

int FftModel::storeBlock(int block, const QByteArray &data)
{
    auto byte = [&data](int i) { return i < data.size() ? quint8(data[i]) : quint8(0); };
    const int count = qint16(quint16(byte(4) | (byte(5) << 8)));
    for (int k = 1; k <= ValuesPerBlock; ++k) {
        const int at = BlockHeaderBytes + 4 * (k - 1);
        const qint32 v = qint32((quint32(byte(at)) << 24) | (quint32(byte(at + 1)) << 16) |
                                (quint32(byte(at + 2)) << 8) | quint32(byte(at + 3)));
        const double magnitude = std::abs(double(v));
        setFftPunkt((block - 1) * ValuesPerBlock + k, qint32(std::lround(std::sqrt(magnitude))));
    }
    return count;
}

double FftModel::drawnValue(int index, bool db) const
{
    const qint32 p = fftPunkt(index);
    if (!db)
        return p;
    return p > 0 ? 10.0 * std::log10(double(p)) : 0.0;
}

FftModel::Peak FftModel::peak(bool db) const
{
    Peak peak;
    for (int i = 2; i <= Points; ++i) {
        const double v = drawnValue(i, db);
        if (v >= peak.value) {
            peak.value = qint32(std::nearbyint(v));
            peak.index = i;
        }
    }
    return peak;
}

QString FftModel::frequencyText(double index) const
{
    const double khz = (index - 1) * double(m_khzPerPoint);
    return QString::number(std::round(khz), 'f', 0) + QStringLiteral(" kHz");
}

// ---- Measurement -----------------------------------------------------------------

bool FftMeasurement::start()
{
    bool inBootLoader = false;
    for (int i = 0; i < Tries && !inBootLoader; ++i) {
        m_bus.send(CmdReset, QByteArray::fromHex("BBBB"));
        inBootLoader = m_bus.waitReplyMatch(ReplySeconds, CmdReset, BootLoaderActive) == 0;
    }
    if (!inBootLoader)
        return false;
    m_bus.send(CmdReset, QByteArray::fromHex("AAAA01"));
    for (int i = 0; i < Tries; ++i)
        if (m_bus.versionAndWait(VersionSeconds) == 0)
            return m_bus.deviceType() == FftModel::MeasurementType;
    return false;
}

bool FftMeasurement::readFftBlocks(FftModel &model, qint32 sampleRateKhz, quint8 channel)
{
    if (m_busy)
        return false;
    m_busy = true;
    const auto done = qScopeGuard([this] { m_busy = false; });
    m_bus.clearCancel();
    m_bus.send(CmdSpectrum, FftModel::startRequest(sampleRateKhz, channel));
    if (m_bus.waitReplyMatch(ReplySeconds, CmdSpectrum, -1) != 0 ||
        !FftModel::isStartReply(m_bus.replyData()))
        return false;
    m_blockCount = 0;
    if (!readBlock(model, 1))
        return true;
    if (m_blockCount <= 1)
        return true;
    const int count = m_blockCount;
    for (int n = 2; n <= count; ++n)
        if (!readBlock(model, n))
            return false;
    return true;
}

bool FftMeasurement::readBlock(FftModel &model, int block)
{
    m_bus.send(CmdSpectrum, FftModel::blockRequest(block));
    if (m_bus.waitReplyMatch(ReplySeconds, CmdSpectrum, -1) != 0)
        return false;
    const QByteArray data = m_bus.replyData();
    if (!FftModel::isBlockReply(data))
        return false;
    m_blockCount = model.storeBlock(block, data);
    return true;
}
