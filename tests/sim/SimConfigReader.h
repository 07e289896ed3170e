#pragma once

#include "SimConfig.h"

#include <QByteArrayView>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace kelvosim {

// Reads a simulator configuration from JSON (the format is in formatHelp()).
// Outside input: the size, the counts and every value are bounded, unknown
// keys are refused, and an error names the place ("devices[1].address: ...").
class SimConfigReader
{
public:
    static constexpr qint64 MaxFileBytes = 1 << 20;
    static constexpr int MaxDevices = 256;
    static constexpr int MaxLinks = 32;
    static constexpr int MaxScriptItems = 10000;
    static constexpr int MaxMessages = 100000;
    static constexpr int MaxDataBytes = 4096;
    static constexpr int MaxDelayMs = 600000;
    static constexpr int MaxTags = 256;
    static constexpr int MaxBlocks = 256;
    static constexpr int MaxBlockSize = 32;
    static constexpr int MaxPollReplies = 10000;
    static constexpr int MaxNoiseSamples = 10000;
    static constexpr qint64 MaxScheduleMs = 86400000; // a day

    static std::optional<SimConfig> parse(QByteArrayView json, QString *error);
    static std::optional<SimConfig> readFile(const QString &path, QString *error);

    // The format, for kelvo-sim --help.
    static QString formatHelp();
    // An example that uses every section (it is part of the help, and the
    // self-tests read it).
    static QString example();

private:
    SimConfigReader() = default;

    bool fail(const QString &path, const QString &what);
    bool checkKeys(const QJsonObject &o, const QString &path,
                   std::initializer_list<const char *> keys);
    bool readInt(const QJsonValue &v, const QString &path, qint64 lo, qint64 hi, qint64 *out);
    bool readHexNumber(const QJsonValue &v, const QString &path, quint32 max, quint32 *out);
    bool readVersion(const QJsonValue &v, const QString &path, quint8 *major, quint8 *minor);
    bool readBool(const QJsonValue &v, const QString &path, bool *out);
    bool readString(const QJsonValue &v, const QString &path, QString *out);
    bool readHexBytes(const QJsonValue &v, const QString &path, QByteArray *out);
    bool readDevice(const QJsonValue &v, const QString &path, int depth, DeviceConfig *out);
    bool readReader(const QJsonObject &o, const QString &path, DeviceConfig *d);
    bool readTag(const QJsonValue &v, const QString &path, TagConfig *out);
    bool readCodeMap(const QJsonValue &v, const QString &path, QMap<int, int> *out);
    bool readHexBytesUpTo(const QJsonValue &v, const QString &path, int max, QByteArray *out);
    bool readChoice(const QJsonValue &v, const QString &path,
                    std::initializer_list<const char *> choices, int *out);
    bool readConcentrator(const QJsonValue &v, const QString &path, ConcentratorConfig *out);
    bool readFaults(const QJsonValue &v, const QString &path, bool device, Faults *out);
    bool readLink(const QJsonValue &v, const QString &path, LinkConfig *out);
    bool readScriptItem(const QJsonValue &v, const QString &path, ScriptItem *out);
    bool readFrame(const QJsonValue &v, const QString &path, QByteArray *wire);
    bool readConfig(const QJsonValue &root, SimConfig *out);

    QString m_error;
    int m_deviceCount = 0;
};

} // namespace kelvosim
