#include "HfDiagnosisModel.h"

namespace {

qint32 le32(const QByteArray &d, int at)
{
    return qint32(quint32(quint8(d[at])) | (quint32(quint8(d[at + 1])) << 8) |
                  (quint32(quint8(d[at + 2])) << 16) | (quint32(quint8(d[at + 3])) << 24));
}

} // namespace

bool HfDiagnosisModel::accept(const QByteArray &data)
{
    if (data.size() < MinimumBytes)
        return false;
    const qsizetype n = data.size() - HeaderBytes;
    if (quint8(data[9]) != n || n > MaxChannels)
        return false;
    m_f = le32(data, 1);
    m_df = le32(data, 5);
    m_n = int(n);
    m_values[0] = quint8(n);
    for (int i = 1; i <= n; ++i)
        m_values[i] = quint8(data[9 + i]);
    m_silent = 0;
    return true;
}

bool HfDiagnosisModel::silentTick()
{
    if (m_silent >= SilentTicksToClear)
        return false;
    if (++m_silent < SilentTicksToClear)
        return false;
    clear();
    m_silent = SilentTicksToClear;
    return true;
}

void HfDiagnosisModel::clear()
{
    m_f = 0;
    m_df = 0;
    m_n = 0;
    std::fill(std::begin(m_values), std::end(m_values), quint8(0));
}

int HfDiagnosisModel::level(int channel) const
{
    return channel >= 1 && channel <= m_n ? m_values[channel] : 0;
}

QString HfDiagnosisModel::megahertz(qint32 hz, QChar decimalPoint)
{
    QString text = QString::number(double(hz) / 1000000.0, 'f', 2);
    text.replace(u'.', decimalPoint);
    return text + QStringLiteral("MHz");
}

QString HfDiagnosisModel::textList(QChar decimalPoint) const
{
    const QString crlf = QStringLiteral("\r\n");
    QString text = QStringLiteral("F=") + megahertz(m_f, decimalPoint) + crlf +
                   QStringLiteral("dF=") + megahertz(m_df, decimalPoint) + crlf;
    for (int i = 1; i <= m_n; ++i)
        text += QString::number(i) + u',' + QString::number(level(i) - LevelOffset) + crlf;
    return text;
}

QString HfDiagnosisModel::axisText() const
{
    return QStringLiteral("F=") + megahertz(m_f, u'.') + QStringLiteral(" / dF=") +
           megahertz(m_df, u'.');
}
