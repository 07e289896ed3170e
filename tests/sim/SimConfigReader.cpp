/*
 * Turns a JSON text into a SimConfig, or into one message that names the place of the first error.
 * readFile() feeds parse(), which makes a fresh reader and calls readConfig(); that goes down
 * through the readers for devices, tags and links to small ones for single values. Each level
 * extends the path text for its children and gives up at the first false. The larger readers
 * mostly fill a local copy that starts with the defaults and store it only when all of it passed,
 * so a missing key keeps its default. Names are settled last, once all devices and links are read.
 */
#include "SimConfigReader.h"

#include "DiagnosticsCommands.h"
#include "KelvoBytes.h"
#include "KelvoEncoder.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <cmath>

namespace kelvosim {

namespace {

// Builds the path that error messages start with. The top level has an empty path and gets no
// leading dot: "devices" from the root, then "devices[2]" from the other overload, then
// "devices[2].tags" from this one again.
QString at(const QString &path, const char *key)
{
    return path.isEmpty() ? QString::fromLatin1(key) : path + QLatin1Char('.') + QLatin1String(key);
}

QString at(const QString &path, qsizetype index)
{
    return path + QStringLiteral("[%1]").arg(index);
}

// Empty text counts as no digits, so a bare "0x" in readHexNumber() or the missing half of ".23"
// in readVersion() is turned down here. readHexBytes() allows empty text and therefore tests for
// it before it calls this.
bool isHexDigits(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (!c.isDigit() && !(c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')))
            return false;
    return true;
}

} // namespace

// Keeps only the first message. The innermost reader calls this with the most exact path, and the
// callers above merely pass its false on, so nothing overwrites it. The result is always false,
// which lets a reader report and return in one statement. An empty path, used for the document as
// a whole, leaves out the colon.
bool SimConfigReader::fail(const QString &path, const QString &what)
{
    if (m_error.isEmpty())
        m_error = path.isEmpty() ? what : path + QStringLiteral(": ") + what;
    return false;
}

// Walks the keys the object has, not the ones it could have, so a misspelt key is an error instead
// of a silently kept default: "adress" in the first device gives devices[0]: unknown key "adress".
// Required keys are not looked for here; the readers that need one test for it. The key is cut to
// 40 characters to keep the message short.
bool SimConfigReader::checkKeys(const QJsonObject &o, const QString &path,
                                std::initializer_list<const char *> keys)
{
    for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
        bool known = false;
        for (const char *k : keys)
            known = known || it.key() == QLatin1String(k);
        if (!known)
            return fail(path, QStringLiteral("unknown key \"%1\"").arg(it.key().left(40)));
    }
    return true;
}

// Takes a JSON number or its text and leaves *out alone on failure. Text is decimal unless it
// starts with 0x: "0x3F" and "63" both give 63, while "3F" fails. Both ends of the range are
// allowed. Callers pick lo and hi so that the value fits the narrower type they cast it to
// afterwards without a check of their own, so whoever widens a range must look at that cast.
bool SimConfigReader::readInt(const QJsonValue &v, const QString &path, qint64 lo, qint64 hi,
                              qint64 *out)
{
    const QString range = QStringLiteral("expected a whole number from %1 to %2").arg(lo).arg(hi);
    qint64 value = 0;
    if (v.isDouble()) {
        const double d = v.toDouble();
        // The range is tested on the double, before the cast, since casting a value that qint64
        // cannot hold is undefined. 2.5 fails through floor(), and 1e3 passes as 1000.
        if (!std::isfinite(d) || std::floor(d) != d || d < double(lo) || d > double(hi))
            return fail(path, range);
        value = qint64(d);
    } else if (v.isString()) {
        // Text allows the hexadecimal form devices are usually named by.
        const QString s = v.toString().trimmed();
        bool ok = false;
        // 18 characters are the prefix and 16 hexadecimal digits, the width of a qint64. Longer
        // text skips both conversions and leaves ok false; 16 digits beyond the signed range make
        // toLongLong() clear it. Either way the error below is reported.
        if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) && s.size() <= 18)
            value = s.mid(2).toLongLong(&ok, 16);
        else if (s.size() <= 18)
            value = s.toLongLong(&ok, 10);
        if (!ok || value < lo || value > hi)
            return fail(path, range + QStringLiteral(" (or its text, \"0x..\" for hexadecimal)"));
    } else {
        return fail(path, range);
    }
    *out = value;
    return true;
}

// Text is hexadecimal here with or without 0x, unlike in readInt(), while a JSON number keeps its
// plain value. So the quotes matter: "2026" is 0x2026, which is 8230, but the number 2026 is
// 0x7EA.
bool SimConfigReader::readHexNumber(const QJsonValue &v, const QString &path, quint32 max,
                                    quint32 *out)
{
    if (v.isString()) {
        QString s = v.toString().trimmed();
        if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            s = s.mid(2);
        bool ok = false;
        // At most 8 digits, so the value fits 32 bits before it is compared with max. The digit
        // test also keeps out signs. When either test fails the conversion is skipped and ok stays
        // false, so the 0 is never taken for a value.
        const quint64 value = s.size() <= 8 && isHexDigits(s) ? s.toULongLong(&ok, 16) : 0;
        if (!ok || value > max)
            return fail(path, QStringLiteral("expected hexadecimal text up to %1")
                                  .arg(QString::number(max, 16).toUpper()));
        *out = quint32(value);
        return true;
    }
    qint64 value = 0;
    if (!readInt(v, path, 0, max, &value))
        return false;
    *out = quint32(value);
    return true;
}

// Both halves are hexadecimal numbers of one or two digits: "01.23" gives 0x01 and 0x23 (35), and
// "1.5" gives 1 and 5, not 0x50. The limit of two digits is what makes the casts to quint8 fit. A
// value that is no text yields an empty list of parts and ends in the same error.
bool SimConfigReader::readVersion(const QJsonValue &v, const QString &path, quint8 *major,
                                  quint8 *minor)
{
    const QStringList parts = v.isString() ? v.toString().split(QLatin1Char('.')) : QStringList();
    bool okMajor = false;
    bool okMinor = false;
    if (parts.size() == 2 && parts[0].size() <= 2 && parts[1].size() <= 2 &&
        isHexDigits(parts[0]) && isHexDigits(parts[1])) {
        *major = quint8(parts[0].toUInt(&okMajor, 16));
        *minor = quint8(parts[1].toUInt(&okMinor, 16));
    }
    if (!okMajor || !okMinor)
        return fail(path,
                    QStringLiteral("expected \"major.minor\" in hexadecimal, like \"01.23\""));
    return true;
}

// Strict: 0, 1 and the text "true" are refused, as JSON has its own true and false.
bool SimConfigReader::readBool(const QJsonValue &v, const QString &path, bool *out)
{
    if (!v.isBool())
        return fail(path, QStringLiteral("expected true or false"));
    *out = v.toBool();
    return true;
}

bool SimConfigReader::readString(const QJsonValue &v, const QString &path, QString *out)
{
    if (!v.isString() || v.toString().size() > 256)
        return fail(path, QStringLiteral("expected a text of at most 256 characters"));
    *out = v.toString();
    return true;
}

// Blanks are dropped first, so they may stand anywhere: "FD 3F 11" and "FD3F11" both give three
// bytes. Other separators fail the digit test. Empty text is allowed and gives an empty array, so
// a caller that needs bytes must check for that itself, as readTag() does for the serial number.
bool SimConfigReader::readHexBytes(const QJsonValue &v, const QString &path, QByteArray *out)
{
    // Limits the text before blanks are removed, so padding cannot make it grow without bound; the
    // exact limit on the bytes follows below.
    if (!v.isString() || v.toString().size() > 4 * MaxDataBytes)
        return fail(path, QStringLiteral("expected hexadecimal bytes, like \"FD 3F 11\""));
    QString s = v.toString();
    s.remove(QLatin1Char(' '));
    if (s.size() % 2 != 0 || (!s.isEmpty() && !isHexDigits(s)) || s.size() / 2 > MaxDataBytes)
        return fail(path, QStringLiteral("expected pairs of hexadecimal digits (at most %1 bytes)")
                              .arg(MaxDataBytes));
    *out = QByteArray::fromHex(s.toLatin1());
    return true;
}

// Serves devices and links alike; `device` only decides whether escapeBytes is accepted, which
// concerns a device's serial number. The faults start with their own defaults and are handed over
// whole at the end, so an error leaves *out as it was.
bool SimConfigReader::readFaults(const QJsonValue &v, const QString &path, bool device, Faults *out)
{
    if (!v.isObject())
        return fail(path, QStringLiteral("expected an object"));
    const QJsonObject o = v.toObject();
    if (!checkKeys(o, path,
                   {"crcError", "noise", "dummies", "startByteMidFrame", "noReply",
                    "closeConnection", "delayMs", "commandDelayMs", "escapeBytes", "commands",
                    "count"}))
        return false;
    Faults f;
    qint64 n = 0;
    if (o.contains(QLatin1String("crcError")) &&
        !readBool(o[QLatin1String("crcError")], at(path, "crcError"), &f.crcError))
        return false;
    if (o.contains(QLatin1String("noise"))) {
        if (!readInt(o[QLatin1String("noise")], at(path, "noise"), 0, MaxDataBytes, &n))
            return false;
        f.noiseBytes = int(n);
    }
    if (o.contains(QLatin1String("dummies"))) {
        if (!readInt(o[QLatin1String("dummies")], at(path, "dummies"), 0, MaxDataBytes, &n))
            return false;
        f.dummyBytes = int(n);
    }
    if (o.contains(QLatin1String("startByteMidFrame")) &&
        !readBool(o[QLatin1String("startByteMidFrame")], at(path, "startByteMidFrame"),
                  &f.startByteMidFrame))
        return false;
    if (o.contains(QLatin1String("noReply")) &&
        !readBool(o[QLatin1String("noReply")], at(path, "noReply"), &f.noReply))
        return false;
    if (o.contains(QLatin1String("closeConnection")) &&
        !readBool(o[QLatin1String("closeConnection")], at(path, "closeConnection"),
                  &f.closeConnection))
        return false;
    if (o.contains(QLatin1String("delayMs"))) {
        if (!readInt(o[QLatin1String("delayMs")], at(path, "delayMs"), 0, MaxDelayMs, &n))
            return false;
        f.delayMs = int(n);
    }
    if (o.contains(QLatin1String("commandDelayMs"))) {
        const QString p = at(path, "commandDelayMs");
        const QJsonValue d = o[QLatin1String("commandDelayMs")];
        if (!d.isObject() || d.toObject().size() > 256)
            return fail(p, QStringLiteral("expected an object of command code and delay"));
        // JSON object keys are text, so each key is wrapped in a QJsonValue and goes through
        // readInt() like any number: "11" and "0x0B" both mean command 11. The same path, with the
        // key cut to 20 characters, names an error in the key and one in its delay.
        const QJsonObject delays = d.toObject();
        for (auto it = delays.constBegin(); it != delays.constEnd(); ++it) {
            qint64 cmd = 0;
            const QString key = p + QStringLiteral("[\"%1\"]").arg(it.key().left(20));
            if (!readInt(QJsonValue(it.key()), key, 0, 255, &cmd) ||
                !readInt(it.value(), key, 0, MaxDelayMs, &n))
                return false;
            f.commandDelayMs.insert(int(cmd), int(n));
        }
    }
    // The key alone is an error on a link, even with the value false.
    if (o.contains(QLatin1String("escapeBytes"))) {
        if (!device)
            return fail(at(path, "escapeBytes"),
                        QStringLiteral("only devices have serial numbers"));
        if (!readBool(o[QLatin1String("escapeBytes")], at(path, "escapeBytes"), &f.escapeBytes))
            return false;
    }
    if (o.contains(QLatin1String("commands"))) {
        const QString p = at(path, "commands");
        const QJsonValue c = o[QLatin1String("commands")];
        if (!c.isArray() || c.toArray().size() > 256)
            return fail(p, QStringLiteral("expected a list of command codes"));
        const QJsonArray list = c.toArray();
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (!readInt(list[i], at(p, i), 0, 255, &n))
                return false;
            f.commands.insert(int(n));
        }
    }
    // -1 is the only negative value let through and stands for no limit.
    if (o.contains(QLatin1String("count"))) {
        if (!readInt(o[QLatin1String("count")], at(path, "count"), -1, 1000000000, &n))
            return false;
        f.count = int(n);
    }
    *out = f;
    return true;
}

// An empty object is valid and gives a concentrator with the defaults of ConcentratorConfig.
// Numbers here go through readInt(), so text needs its 0x: "0x20460110" is the default scheme id,
// while "20460110" would be read as decimal, unlike a device's serial number. The messages are
// gathered in the local copy too, so one bad message rejects the whole block.
bool SimConfigReader::readConcentrator(const QJsonValue &v, const QString &path,
                                       ConcentratorConfig *out)
{
    if (!v.isObject())
        return fail(path, QStringLiteral("expected an object"));
    const QJsonObject o = v.toObject();
    if (!checkKeys(o, path,
                   {"burstLength", "resendMs", "intervalMs", "messages", "schemeId", "readingTime",
                    "filterTime", "activeReaders"}))
        return false;
    ConcentratorConfig c;
    qint64 n = 0;
    if (o.contains(QLatin1String("burstLength"))) {
        if (!readInt(o[QLatin1String("burstLength")], at(path, "burstLength"), 1, 255, &n))
            return false;
        c.burstLength = int(n);
    }
    if (o.contains(QLatin1String("resendMs"))) {
        if (!readInt(o[QLatin1String("resendMs")], at(path, "resendMs"), 1, MaxDelayMs, &n))
            return false;
        c.resendMs = int(n);
    }
    if (o.contains(QLatin1String("intervalMs"))) {
        if (!readInt(o[QLatin1String("intervalMs")], at(path, "intervalMs"), 0, MaxDelayMs, &n))
            return false;
        c.intervalMs = int(n);
    }
    if (o.contains(QLatin1String("schemeId"))) {
        if (!readInt(o[QLatin1String("schemeId")], at(path, "schemeId"), 0, 0xFFFFFFFFLL, &n))
            return false;
        c.schemeId = quint32(n);
    }
    if (o.contains(QLatin1String("readingTime"))) {
        if (!readInt(o[QLatin1String("readingTime")], at(path, "readingTime"), 0, 0xFFFF, &n))
            return false;
        c.readingTime = quint16(n);
    }
    if (o.contains(QLatin1String("filterTime"))) {
        if (!readInt(o[QLatin1String("filterTime")], at(path, "filterTime"), 0, 0xFFFF, &n))
            return false;
        c.filterTime = quint16(n);
    }
    if (o.contains(QLatin1String("activeReaders"))) {
        if (!readInt(o[QLatin1String("activeReaders")], at(path, "activeReaders"), 0, 0xFF, &n))
            return false;
        c.activeReaders = quint8(n);
    }
    if (o.contains(QLatin1String("messages"))) {
        const QString p = at(path, "messages");
        const QJsonValue m = o[QLatin1String("messages")];
        if (!m.isArray() || m.toArray().size() > MaxMessages)
            return fail(p,
                        QStringLiteral("expected a list of at most %1 messages").arg(MaxMessages));
        const QJsonArray list = m.toArray();
        for (qsizetype i = 0; i < list.size(); ++i) {
            const QString pi = at(p, i);
            if (!list[i].isObject())
                return fail(pi, QStringLiteral("expected an object"));
            const QJsonObject mo = list[i].toObject();
            if (!checkKeys(mo, pi, {"cmd", "err", "data", "number"}))
                return false;
            // Each message starts from the defaults of NumberedMessage, so {} stands for command
            // 0x41 with no data and the next number of the count. A number from 0 to 255 is fixed;
            // -1 asks for the count explicitly.
            NumberedMessage msg;
            if (mo.contains(QLatin1String("cmd"))) {
                if (!readInt(mo[QLatin1String("cmd")], at(pi, "cmd"), 0, 255, &n))
                    return false;
                msg.cmd = quint8(n);
            }
            if (mo.contains(QLatin1String("err"))) {
                if (!readInt(mo[QLatin1String("err")], at(pi, "err"), 0, 255, &n))
                    return false;
                msg.err = quint8(n);
            }
            if (mo.contains(QLatin1String("data")) &&
                !readHexBytes(mo[QLatin1String("data")], at(pi, "data"), &msg.data))
                return false;
            if (mo.contains(QLatin1String("number"))) {
                if (!readInt(mo[QLatin1String("number")], at(pi, "number"), -1, 255, &n))
                    return false;
                msg.number = int(n);
            }
            c.messages.push_back(msg);
        }
    }
    *out = c;
    return true;
}

// Reads one device and, by calling itself, those behind a router. `depth` is 0 for a device on the
// bus and 1 behind a router; "devices" and "concentrator" are accepted at depth 0 only, which also
// ends the recursion. The identity and the bus side are read here, the rest by readReader() into
// the same local config, and *out is set last. A missing name stays empty for readConfig() to fill
// in.
bool SimConfigReader::readDevice(const QJsonValue &v, const QString &path, int depth,
                                 DeviceConfig *out)
{
    if (!v.isObject())
        return fail(path, QStringLiteral("expected an object"));
    // The count is a member and spans the whole document, so devices behind routers use up the
    // same limit: a router with three devices counts as four. It is never reset, so a reader
    // object serves one document; parse() makes a new one each time.
    if (++m_deviceCount > MaxDevices)
        return fail(path, QStringLiteral("more than %1 devices").arg(MaxDevices));
    const QJsonObject o = v.toObject();
    if (!checkKeys(o, path,
                   {"name",
                    "address",
                    "serial",
                    "type",
                    "firmware",
                    "hardware",
                    "region",
                    "baud",
                    "model",
                    "unknownCommandError",
                    "master",
                    "ascii",
                    "router",
                    "devices",
                    "concentrator",
                    "faults",
                    "state",
                    "updater",
                    "groupAddress",
                    "baudChange",
                    "errors",
                    "answerAs",
                    "restartMs",
                    "family",
                    "hfBlock",
                    "uhfImage",
                    "powerTable",
                    "withholdConfigAck",
                    "readerTest",
                    "configurable",
                    "progH",
                    "progS",
                    "status",
                    "noise",
                    "freeChannels",
                    "hfDiagnosis",
                    "plotData",
                    "spectrum",
                    "readerTestSteps",
                    "powerSweep",
                    "finderTagPower",
                    "pollReplies",
                    "reportIntervalMs",
                    "mifareNoCardMs",
                    "mifareShortRead",
                    "tags"}))
        return false;
    DeviceConfig d;
    // n takes what readInt() delivers and u what readHexNumber() delivers; both are scratch
    // values, valid only right after a call that returned true.
    qint64 n = 0;
    quint32 u = 0;
    const auto has = [&o](const char *k) { return o.contains(QLatin1String(k)); };
    const auto val = [&o](const char *k) { return o[QLatin1String(k)]; };
    if (has("name") && !readString(val("name"), at(path, "name"), &d.name))
        return false;
    if (has("address")) {
        // 0 is left out because devices answer address 0 besides their own.
        if (!readInt(val("address"), at(path, "address"), 1, 255, &n))
            return false;
        d.address = quint8(n);
    }
    if (has("serial")) {
        if (!readHexNumber(val("serial"), at(path, "serial"), 0xFFFFFFFFu, &u))
            return false;
        d.serialNumber = u;
    }
    if (has("type")) {
        if (!readHexNumber(val("type"), at(path, "type"), 0xFFFF, &u))
            return false;
        d.deviceType = quint16(u);
    }
    if (has("firmware") &&
        !readVersion(val("firmware"), at(path, "firmware"), &d.firmwareMajor, &d.firmwareMinor))
        return false;
    if (has("hardware") &&
        !readVersion(val("hardware"), at(path, "hardware"), &d.hardwareMajor, &d.hardwareMinor))
        return false;
    if (has("region")) {
        if (!readInt(val("region"), at(path, "region"), 0, 255, &n))
            return false;
        d.regionCode = quint8(n);
    }
    if (has("baud")) {
        if (!readInt(val("baud"), at(path, "baud"), 50, 4000000, &n))
            return false;
        d.baudRate = int(n);
    }
    if (has("model")) {
        QString model;
        if (!readString(val("model"), at(path, "model"), &model))
            return false;
        // readString() allows 256 characters, the version reply only 8. toLatin1() gives one byte
        // per character, so the limit holds for the bytes as well.
        if (model.size() > 8)
            return fail(at(path, "model"), QStringLiteral("at most 8 characters"));
        d.modelText = model.toLatin1();
    }
    if (has("unknownCommandError")) {
        if (!readInt(val("unknownCommandError"), at(path, "unknownCommandError"), 0, 255, &n))
            return false;
        d.unknownCommandError = quint8(n);
    }
    if (has("master")) {
        if (!readInt(val("master"), at(path, "master"), 0, 255, &n))
            return false;
        d.masterAddress = quint8(n);
    }
    if (has("ascii") && !readBool(val("ascii"), at(path, "ascii"), &d.ascii))
        return false;
    if (has("router") && !readBool(val("router"), at(path, "router"), &d.router))
        return false;
    if (has("devices")) {
        const QString p = at(path, "devices");
        // This relies on "router" having been read just above. The order of the keys in the JSON
        // text does not matter, but the order of these two steps does: moved up, d.router would
        // still be false and every router's list would be refused.
        if (!d.router)
            return fail(p,
                        QStringLiteral("only a router (\"router\": true) has devices behind it"));
        if (depth > 0)
            return fail(p, QStringLiteral("a device behind a router cannot route further"));
        const QJsonValue list = val("devices");
        if (!list.isArray())
            return fail(p, QStringLiteral("expected a list of devices"));
        const QJsonArray a = list.toArray();
        for (qsizetype i = 0; i < a.size(); ++i) {
            DeviceConfig child;
            if (!readDevice(a[i], at(p, i), depth + 1, &child))
                return false;
            d.routedDevices.push_back(child);
        }
    }
    if (has("concentrator")) {
        if (depth > 0)
            return fail(at(path, "concentrator"),
                        QStringLiteral("a device behind a router cannot be a concentrator"));
        // The mere presence of the key makes the device a concentrator: {} gives one with default
        // settings, whereas without the key the optional stays empty.
        ConcentratorConfig c;
        if (!readConcentrator(val("concentrator"), at(path, "concentrator"), &c))
            return false;
        d.concentrator = c;
    }
    if (has("faults") && !readFaults(val("faults"), at(path, "faults"), true, &d.faults))
        return false;
    if (!readReader(o, path, &d))
        return false;
    *out = d;
    return true;
}

// Gives the position of the text in `choices`, which the callers cast straight to an enum. The
// lists must therefore stand in the order of the enumerators: "refuse" is at position 1 of the
// baudChange list and becomes BaudChange(1), Refuse. A new enumerator in the middle needs its word
// at the same place. Upper and lower case count.
bool SimConfigReader::readChoice(const QJsonValue &v, const QString &path,
                                 std::initializer_list<const char *> choices, int *out)
{
    QStringList names;
    int i = 0;
    for (const char *c : choices) {
        // A value that is no text matches nothing and runs through the whole list, so its error
        // still names all the choices.
        if (v.isString() && v.toString() == QLatin1String(c)) {
            *out = i;
            return true;
        }
        names.append(QStringLiteral("\"%1\"").arg(QLatin1String(c)));
        ++i;
    }
    return fail(path, QStringLiteral("expected one of ") + names.join(QStringLiteral(", ")));
}

// The limit is an upper one only; shorter and empty values pass. readHexBytes() applies its own
// limit first, so a `max` above MaxDataBytes has no effect.
bool SimConfigReader::readHexBytesUpTo(const QJsonValue &v, const QString &path, int max,
                                       QByteArray *out)
{
    QByteArray bytes;
    if (!readHexBytes(v, path, &bytes))
        return false;
    if (bytes.size() > max)
        return fail(path, QStringLiteral("at most %1 bytes").arg(max));
    *out = bytes;
    return true;
}

// Fills *out while it reads, so after a failure some entries may be there already; readDevice()
// throws its local config away then. Two spellings of one code, such as "20" and "0x14", meet in
// the same entry, and the one that comes later in the walk replaces the other.
bool SimConfigReader::readCodeMap(const QJsonValue &v, const QString &path, QMap<int, int> *out)
{
    if (!v.isObject() || v.toObject().size() > 256)
        return fail(path, QStringLiteral("expected an object of command code and byte"));
    const QJsonObject map = v.toObject();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        qint64 cmd = 0;
        qint64 value = 0;
        const QString key = path + QStringLiteral("[\"%1\"]").arg(it.key().left(20));
        if (!readInt(QJsonValue(it.key()), key, 0, 255, &cmd) ||
            !readInt(it.value(), key, 0, 255, &value))
            return false;
        out->insert(int(cmd), int(value));
    }
    return true;
}

// The second half of readDevice(): same object and same path, but it writes straight into *d. A
// failure may leave *d half filled, which does no harm only because the caller passes its local
// copy and drops it.
bool SimConfigReader::readReader(const QJsonObject &o, const QString &path, DeviceConfig *d)
{
    qint64 n = 0;
    int choice = 0;
    const auto has = [&o](const char *k) { return o.contains(QLatin1String(k)); };
    const auto val = [&o](const char *k) { return o[QLatin1String(k)]; };
    if (has("state")) {
        if (!readChoice(val("state"), at(path, "state"), {"application", "bootloader", "invalid"},
                        &choice))
            return false;
        d->state = DeviceState(choice);
    }
    if (has("updater")) {
        quint8 major = 0;
        quint8 minor = 0;
        if (!readVersion(val("updater"), at(path, "updater"), &major, &minor))
            return false;
        // Major in the high byte: "01.05" gives 1 * 256 + 5 = 261. No text can give -1, the
        // default, so that value stays free for "not sent".
        d->updaterVersion = major * 256 + minor;
    }
    if (has("groupAddress") &&
        !readBool(val("groupAddress"), at(path, "groupAddress"), &d->groupAddress))
        return false;
    if (has("baudChange")) {
        if (!readChoice(val("baudChange"), at(path, "baudChange"), {"answer", "refuse", "silent"},
                        &choice))
            return false;
        d->baudChange = BaudChange(choice);
    }
    if (has("errors") && !readCodeMap(val("errors"), at(path, "errors"), &d->commandErrors))
        return false;
    if (has("answerAs") && !readCodeMap(val("answerAs"), at(path, "answerAs"), &d->answerAs))
        return false;
    if (has("restartMs")) {
        if (!readInt(val("restartMs"), at(path, "restartMs"), 0, MaxDelayMs, &n))
            return false;
        d->restartMs = int(n);
    }
    if (has("family")) {
        if (!readChoice(val("family"), at(path, "family"), {"hf", "uhf"}, &choice))
            return false;
        d->family = ReaderFamily(choice);
    }
    // The limits of the three images are the sizes of their largest forms: 103 bytes for HF, 117
    // for UHF, 50 for the power table. Shorter images pass, and each is read whatever the family
    // is, since nothing here compares them with it.
    if (has("hfBlock") && !readHexBytesUpTo(val("hfBlock"), at(path, "hfBlock"), 103, &d->hfBlock))
        return false;
    if (has("uhfImage") &&
        !readHexBytesUpTo(val("uhfImage"), at(path, "uhfImage"), 117, &d->uhfImage))
        return false;
    if (has("powerTable") &&
        !readHexBytesUpTo(val("powerTable"), at(path, "powerTable"), 50, &d->powerTable))
        return false;
    if (has("withholdConfigAck") &&
        !readBool(val("withholdConfigAck"), at(path, "withholdConfigAck"), &d->withholdConfigAck))
        return false;
    if (has("readerTest") && !readBool(val("readerTest"), at(path, "readerTest"), &d->readerTest))
        return false;
    if (has("configurable") &&
        !readBool(val("configurable"), at(path, "configurable"), &d->configurable))
        return false;
    if (has("progH")) {
        if (!readInt(val("progH"), at(path, "progH"), 0, 0xFFFF, &n))
            return false;
        d->progH = quint16(n);
    }
    if (has("progS") && !readHexBytesUpTo(val("progS"), at(path, "progS"), 255, &d->progS))
        return false;
    if (has("status") && !readHexBytesUpTo(val("status"), at(path, "status"), 255, &d->statusData))
        return false;
    if (has("noise")) {
        // Not the noise of the faults object: this key stands on the device itself and holds
        // measured values in mV. The path leads to the single number, so the second value of the
        // third triple is reported at devices[0].noise[2][1].
        const QString p = at(path, "noise");
        const QJsonValue m = val("noise");
        if (!m.isArray() || m.toArray().size() > MaxNoiseSamples)
            return fail(p, QStringLiteral("expected a list of at most %1 [minimum, average, "
                                          "maximum] triples")
                               .arg(MaxNoiseSamples));
        const QJsonArray list = m.toArray();
        for (qsizetype i = 0; i < list.size(); ++i) {
            const QString pi = at(p, i);
            if (!list[i].isArray() || list[i].toArray().size() != 3)
                return fail(pi, QStringLiteral("expected [minimum, average, maximum]"));
            std::array<quint16, 3> triple{};
            for (int k = 0; k < 3; ++k) {
                if (!readInt(list[i].toArray()[k], at(pi, k), 0, 0xFFFF, &n))
                    return false;
                triple[std::size_t(k)] = quint16(n);
            }
            d->noiseSamples.push_back(triple);
        }
    }
    if (has("freeChannels") &&
        !readHexBytesUpTo(val("freeChannels"), at(path, "freeChannels"), 64, &d->freeChannels))
        return false;
    if (has("hfDiagnosis") &&
        !readHexBytesUpTo(val("hfDiagnosis"), at(path, "hfDiagnosis"), 255, &d->hfDiagnosis))
        return false;
    if (has("plotData") &&
        !readHexBytesUpTo(val("plotData"), at(path, "plotData"), MaxDataBytes, &d->plotData))
        return false;
    if (has("spectrum")) {
        const QString p = at(path, "spectrum");
        const QJsonValue m = val("spectrum");
        // All points or none: a list of another length is refused, so code that indexes the
        // spectrum finds it either empty or with SpectrumPoints values.
        if (!m.isArray() || m.toArray().size() != diagnostics::SpectrumPoints)
            return fail(
                p, QStringLiteral("expected a list of %1 values").arg(diagnostics::SpectrumPoints));
        const QJsonArray list = m.toArray();
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (!readInt(list[i], at(p, i), INT32_MIN, INT32_MAX, &n))
                return false;
            d->spectrum.push_back(qint32(n));
        }
    }
    // Lists of pairs: the reader test's steps and the power sweep's.
    const auto readPairs = [&](const char *key, qint64 firstMax, qint64 secondMax,
                               std::vector<std::pair<qint64, qint64>> *out) {
        // Both numbers of a pair start at 0, and the maxima given by the callers keep them within
        // the types they are cast to: 0xFFFF for quint16, 0x7FFF for qint16. Pairs are appended as
        // they pass, so callers hand in an empty vector of their own and copy from it only after
        // success.
        const QString p = at(path, key);
        const QJsonValue m = val(key);
        constexpr qsizetype MaxSteps = 64;
        if (!m.isArray() || m.toArray().size() > MaxSteps)
            return fail(p, QStringLiteral("expected a list of at most %1 pairs").arg(MaxSteps));
        const QJsonArray list = m.toArray();
        for (qsizetype i = 0; i < list.size(); ++i) {
            const QString pi = at(p, i);
            if (!list[i].isArray() || list[i].toArray().size() != 2)
                return fail(pi, QStringLiteral("expected a pair"));
            qint64 a = 0;
            qint64 b = 0;
            // The index is cast because a literal 0 is also a null pointer constant: at(pi, 0)
            // would fit the overload for const char * just as well, and the call would be
            // ambiguous.
            if (!readInt(list[i].toArray()[0], at(pi, qsizetype(0)), 0, firstMax, &a) ||
                !readInt(list[i].toArray()[1], at(pi, qsizetype(1)), 0, secondMax, &b))
                return false;
            out->push_back({a, b});
        }
        return true;
    };
    if (has("readerTestSteps")) {
        std::vector<std::pair<qint64, qint64>> steps;
        if (!readPairs("readerTestSteps", 255, 0xFFFF, &steps))
            return false;
        // The default is a list of three steps, so it has to go before the given steps are added;
        // an empty list thus means no steps. powerSweep below starts empty and needs no clearing.
        d->readerTestSteps.clear();
        for (const auto &[power, scans] : steps)
            d->readerTestSteps.push_back({quint8(power), quint16(scans)});
    }
    if (has("powerSweep")) {
        constexpr qint64 MaxReads = 100;
        std::vector<std::pair<qint64, qint64>> steps;
        if (!readPairs("powerSweep", 0x7FFF, MaxReads, &steps))
            return false;
        for (const auto &[power, reads] : steps)
            d->powerSweep.push_back({qint16(power), int(reads)});
    }
    if (has("finderTagPower")) {
        // 0 is a power like any other here, so it is -1 that switches the tag finder off.
        if (!readInt(val("finderTagPower"), at(path, "finderTagPower"), -1, 255, &n))
            return false;
        d->finderTagPower = int(n);
    }
    if (has("pollReplies")) {
        const QString p = at(path, "pollReplies");
        const QJsonValue m = val("pollReplies");
        if (!m.isArray() || m.toArray().size() > MaxPollReplies)
            return fail(
                p, QStringLiteral("expected a list of at most %1 replies").arg(MaxPollReplies));
        const QJsonArray list = m.toArray();
        for (qsizetype i = 0; i < list.size(); ++i) {
            const QString pi = at(p, i);
            if (!list[i].isObject())
                return fail(pi, QStringLiteral("expected an object"));
            const QJsonObject ro = list[i].toObject();
            if (!checkKeys(ro, pi, {"cmd", "err", "data"}))
                return false;
            QueuedReply r;
            if (ro.contains(QLatin1String("cmd"))) {
                if (!readInt(ro[QLatin1String("cmd")], at(pi, "cmd"), 0, 255, &n))
                    return false;
                r.cmd = quint8(n);
            }
            if (ro.contains(QLatin1String("err"))) {
                if (!readInt(ro[QLatin1String("err")], at(pi, "err"), 0, 255, &n))
                    return false;
                r.err = quint8(n);
            }
            if (ro.contains(QLatin1String("data")) &&
                !readHexBytes(ro[QLatin1String("data")], at(pi, "data"), &r.data))
                return false;
            d->pollReplies.push_back(r);
        }
    }
    if (has("reportIntervalMs")) {
        // At least 1 ms: an action that repeats itself after 0 ms would be due again at once, and
        // SimClock runs due actions until none is left.
        if (!readInt(val("reportIntervalMs"), at(path, "reportIntervalMs"), 1, MaxDelayMs, &n))
            return false;
        d->reportIntervalMs = int(n);
    }
    if (has("mifareNoCardMs")) {
        if (!readInt(val("mifareNoCardMs"), at(path, "mifareNoCardMs"), 0, MaxDelayMs, &n))
            return false;
        d->mifareNoCardMs = int(n);
    }
    if (has("mifareShortRead") &&
        !readBool(val("mifareShortRead"), at(path, "mifareShortRead"), &d->mifareShortRead))
        return false;
    if (has("asciiExtraCharacter") &&
        !readBool(val("asciiExtraCharacter"), at(path, "asciiExtraCharacter"),
                  &d->asciiExtraCharacter))
        return false;
    if (has("tags")) {
        const QString p = at(path, "tags");
        const QJsonValue list = val("tags");
        if (!list.isArray() || list.toArray().size() > MaxTags)
            return fail(p, QStringLiteral("expected a list of at most %1 tags").arg(MaxTags));
        const QJsonArray a = list.toArray();
        // Unique within this reader only; another reader on the bus may use the same tag names.
        QSet<QString> names;
        for (qsizetype i = 0; i < a.size(); ++i) {
            TagConfig tag;
            if (!readTag(a[i], at(p, i), &tag))
                return false;
            // A made-up name carries the tag's position, counted from 1. It can collide with a
            // given one: if the first tag is called "tag2" and the second has no name, the second
            // is refused as used twice, at tags[1].name.
            if (tag.name.isEmpty())
                tag.name = QStringLiteral("tag%1").arg(i + 1);
            if (names.contains(tag.name))
                return fail(at(at(p, i), "name"),
                            QStringLiteral("\"%1\" is used twice").arg(tag.name));
            names.insert(tag.name);
            d->tags.push_back(tag);
        }
    }
    return true;
}

// The order of the steps matters: the type sets the block layout, explicit sizes then override it,
// and only then can the memory and the locked blocks be checked against that layout. In the JSON
// text the keys may come in any order. The serial number is the only required key.
bool SimConfigReader::readTag(const QJsonValue &v, const QString &path, TagConfig *out)
{
    if (!v.isObject())
        return fail(path, QStringLiteral("expected an object"));
    const QJsonObject o = v.toObject();
    if (!checkKeys(o, path,
                   {"name", "type", "uid", "blockSize", "blockCount", "memory", "locked", "afi",
                    "tid", "user", "accessPassword", "killPassword", "rssi", "value16", "value32",
                    "enterMs", "leaveMs"}))
        return false;
    const auto has = [&o](const char *k) { return o.contains(QLatin1String(k)); };
    const auto val = [&o](const char *k) { return o[QLatin1String(k)]; };
    TagConfig t;
    qint64 n = 0;
    quint32 u = 0;
    if (has("name") && !readString(val("name"), at(path, "name"), &t.name))
        return false;
    if (has("type")) {
        if (!readInt(val("type"), at(path, "type"), 0, 255, &n))
            return false;
        t.type = quint8(n);
    }
    if (!has("uid"))
        return fail(at(path, "uid"), QStringLiteral("every tag needs its serial number"));
    if (!readHexBytesUpTo(val("uid"), at(path, "uid"), 32, &t.uid))
        return false;
    // readHexBytes() lets empty text through, so a serial number that is present but empty is
    // caught separately.
    if (t.uid.isEmpty())
        return fail(at(path, "uid"), QStringLiteral("expected at least one byte"));
    if (t.type == tagtype::Mifare) {
        // A Mifare card: 64 blocks of 16 bytes unless told otherwise.
        t.blockSize = 16;
        t.blockCount = 64;
    }
    if (has("blockSize")) {
        if (!readInt(val("blockSize"), at(path, "blockSize"), 1, MaxBlockSize, &n))
            return false;
        t.blockSize = int(n);
    }
    if (has("blockCount")) {
        if (!readInt(val("blockCount"), at(path, "blockCount"), 0, MaxBlocks, &n))
            return false;
        t.blockCount = int(n);
    }
    // The limit follows from the layout: 4 bytes times 28 blocks allows 112 bytes, and a Mifare
    // card's 16 times 64 allows 1024 unless MaxDataBytes is smaller. Less is accepted, so the
    // first block alone can be given for a larger tag.
    if (has("memory") &&
        !readHexBytesUpTo(val("memory"), at(path, "memory"), t.blockSize * t.blockCount, &t.memory))
        return false;
    if (has("locked")) {
        const QString p = at(path, "locked");
        if (!val("locked").isArray() || val("locked").toArray().size() > MaxBlocks)
            return fail(p, QStringLiteral("expected a list of block numbers"));
        const QJsonArray a = val("locked").toArray();
        for (qsizetype i = 0; i < a.size(); ++i) {
            // The highest number follows from blockCount: a tag of 28 blocks takes 0 to 27.
            if (!readInt(a[i], at(p, i), 0, qMax(0, t.blockCount - 1), &n))
                return false;
            t.lockedBlocks.push_back(int(n));
        }
    }
    if (has("afi")) {
        if (!readInt(val("afi"), at(path, "afi"), 0, 255, &n))
            return false;
        t.afi = quint8(n);
    }
    if (has("tid") && !readHexBytesUpTo(val("tid"), at(path, "tid"), 64, &t.tid))
        return false;
    if (has("user") && !readHexBytesUpTo(val("user"), at(path, "user"), 1024, &t.user))
        return false;
    if (has("accessPassword")) {
        if (!readHexNumber(val("accessPassword"), at(path, "accessPassword"), 0xFFFFFFFFu, &u))
            return false;
        t.accessPassword = u;
    }
    if (has("killPassword")) {
        if (!readHexNumber(val("killPassword"), at(path, "killPassword"), 0xFFFFFFFFu, &u))
            return false;
        t.killPassword = u;
    }
    if (has("rssi")) {
        if (!readHexBytesUpTo(val("rssi"), at(path, "rssi"), 2, &t.rssi))
            return false;
        // The call above stops more than two bytes, this test fewer, so "32" and empty text both
        // fail. Without the key the tag keeps its default.
        if (t.rssi.size() != 2)
            return fail(at(path, "rssi"), QStringLiteral("expected two bytes"));
    }
    if (has("value16")) {
        if (!readInt(val("value16"), at(path, "value16"), 0, 0xFFFF, &n))
            return false;
        t.value16 = quint16(n);
    }
    if (has("value32")) {
        if (!readInt(val("value32"), at(path, "value32"), -2147483648LL, 2147483647LL, &n))
            return false;
        t.value32 = qint32(n);
    }
    if (has("enterMs")) {
        // Simulated time after the start, so the real wait depends on timeScale. Only leaveMs
        // takes -1, for a tag that stays.
        if (!readInt(val("enterMs"), at(path, "enterMs"), 0, MaxScheduleMs, &n))
            return false;
        t.enterMs = n;
    }
    if (has("leaveMs")) {
        if (!readInt(val("leaveMs"), at(path, "leaveMs"), -1, MaxScheduleMs, &n))
            return false;
        t.leaveMs = n;
    }
    *out = t;
    return true;
}

// Builds the body byte by byte and lets KelvoEncoder make the wire bytes of it. A command is
// start, DST, SRC, an optional routing element, CMD and data; a message has an error byte after
// CMD and no routing. With dst 0x3F, src 0x12 and cmd 11 the body of a command is FD 3F 12 0B; dst
// 0x21 and route 5 instead give FD 21 12 32 05 0B, which SimCommand::fromFrame() reads as routed
// to device 5.
bool SimConfigReader::readFrame(const QJsonValue &v, const QString &path, QByteArray *wire)
{
    if (!v.isObject())
        return fail(path, QStringLiteral("expected an object"));
    const QJsonObject o = v.toObject();
    if (!checkKeys(o, path, {"start", "dst", "src", "route", "cmd", "err", "data"}))
        return false;
    // A frame is a command by default, so "err" is refused unless "start" says "message".
    QString start = QStringLiteral("command");
    if (o.contains(QLatin1String("start")) &&
        !readString(o[QLatin1String("start")], at(path, "start"), &start))
        return false;
    if (start != QLatin1String("command") && start != QLatin1String("message"))
        return fail(at(path, "start"), QStringLiteral("expected \"command\" or \"message\""));
    const bool command = start == QLatin1String("command");
    qint64 dst = 0;
    qint64 src = 0;
    qint64 cmd = 0;
    qint64 err = 0;
    // -1 stands for no routing element, since 0 is an address the key allows.
    qint64 route = -1;
    QByteArray data;
    // Tested together first, so a missing key is called missing and not a wrong number; of
    // several, the first in this order is reported.
    for (const char *k : {"dst", "src", "cmd"})
        if (!o.contains(QLatin1String(k)))
            return fail(at(path, k), QStringLiteral("missing"));
    if (!readInt(o[QLatin1String("dst")], at(path, "dst"), 0, 255, &dst) ||
        !readInt(o[QLatin1String("src")], at(path, "src"), 0, 255, &src) ||
        !readInt(o[QLatin1String("cmd")], at(path, "cmd"), 0, 255, &cmd))
        return false;
    if (o.contains(QLatin1String("err"))) {
        if (command)
            return fail(at(path, "err"), QStringLiteral("a command has no error byte"));
        if (!readInt(o[QLatin1String("err")], at(path, "err"), 0, 255, &err))
            return false;
    }
    if (o.contains(QLatin1String("route"))) {
        if (!command)
            return fail(at(path, "route"), QStringLiteral("only commands carry a routing element"));
        if (!readInt(o[QLatin1String("route")], at(path, "route"), 0, 255, &route))
            return false;
    }
    if (o.contains(QLatin1String("data")) &&
        !readHexBytes(o[QLatin1String("data")], at(path, "data"), &data))
        return false;
    QByteArray body;
    body.append(char(command ? kelvo::StartCommand : kelvo::StartMessage));
    body.append(char(dst));
    body.append(char(src));
    if (route >= 0) {
        body.append(char(kelvo::RoutingTag));
        body.append(char(route));
    }
    body.append(char(cmd));
    // A message always has this byte, 0 when "err" was not given, because the data is found by its
    // position behind it.
    if (!command)
        body.append(char(err));
    body.append(data);
    KelvoEncoder::Options options;
    options.leadingDummies = command; // a master leads its commands with FF FF
    *wire = KelvoEncoder::encodeBody(body, options);
    return true;
}

// Fills *out directly; readLink() passes a fresh item and drops it on failure. "at" has no
// default, not even 0, and exactly one of "bytes" and "frame" must go with it. Raw bytes are
// stored as they stand, with no framing added, so they may be noise or a broken frame.
bool SimConfigReader::readScriptItem(const QJsonValue &v, const QString &path, ScriptItem *out)
{
    if (!v.isObject())
        return fail(path, QStringLiteral("expected an object"));
    const QJsonObject o = v.toObject();
    if (!checkKeys(o, path, {"at", "bytes", "frame"}))
        return false;
    qint64 n = 0;
    if (!o.contains(QLatin1String("at")))
        return fail(at(path, "at"), QStringLiteral("missing"));
    if (!readInt(o[QLatin1String("at")], at(path, "at"), 0, MaxDelayMs, &n))
        return false;
    out->atMs = int(n);
    const bool bytes = o.contains(QLatin1String("bytes"));
    const bool frame = o.contains(QLatin1String("frame"));
    // Equal means both or neither; with both there would be no telling which was meant.
    if (bytes == frame)
        return fail(path, QStringLiteral("expected either \"bytes\" or \"frame\""));
    if (bytes)
        return readHexBytes(o[QLatin1String("bytes")], at(path, "bytes"), &out->bytes);
    return readFrame(o[QLatin1String("frame")], at(path, "frame"), &out->bytes);
}

// The type is settled before the keys that depend on it: address and port are for sockets, peer
// for UDP, reconnectMs for the TCP client, baud for the pseudo-terminal. A key that does not suit
// the kind is an error and is not ignored. Where a key is missing, the default of LinkConfig
// remains.
bool SimConfigReader::readLink(const QJsonValue &v, const QString &path, LinkConfig *out)
{
    if (!v.isObject())
        return fail(path, QStringLiteral("expected an object"));
    const QJsonObject o = v.toObject();
    if (!checkKeys(o, path,
                   {"name", "type", "address", "port", "peer", "reconnectMs", "baud",
                    "closeAfterFrames", "faults", "script"}))
        return false;
    LinkConfig l;
    qint64 n = 0;
    const auto has = [&o](const char *k) { return o.contains(QLatin1String(k)); };
    const auto val = [&o](const char *k) { return o[QLatin1String(k)]; };
    if (has("name") && !readString(val("name"), at(path, "name"), &l.name))
        return false;
    QString type;
    if (!has("type"))
        return fail(at(path, "type"), QStringLiteral("missing"));
    if (!readString(val("type"), at(path, "type"), &type))
        return false;
    const std::optional<LinkKind> kind = linkKindFromName(type);
    if (!kind)
        return fail(at(path, "type"),
                    QStringLiteral("expected \"tcp-server\", \"tcp-client\", \"udp\" or \"pty\""));
    l.kind = *kind;
    const bool network = l.kind != LinkKind::Pty;
    if (has("address")) {
        if (!network)
            return fail(at(path, "address"), QStringLiteral("a pseudo-terminal has no address"));
        if (!readString(val("address"), at(path, "address"), &l.address))
            return false;
        // QHostAddress parses numeric addresses and does not look up names, so "localhost" is
        // refused as well. This test is what keeps a configured address on the local machine.
        if (!QHostAddress(l.address).isLoopback())
            return fail(at(path, "address"),
                        QStringLiteral("expected a loopback address (127.x.x.x or ::1)"));
    }
    if (has("port")) {
        if (!network)
            return fail(at(path, "port"), QStringLiteral("a pseudo-terminal has no port"));
        // A server or UDP socket may ask for port 0 and gets a free one; a client has to name the
        // port it connects to.
        if (!readInt(val("port"), at(path, "port"), l.kind == LinkKind::TcpClient ? 1 : 0, 65535,
                     &n))
            return false;
        l.port = quint16(n);
    }
    if (has("peer")) {
        if (l.kind != LinkKind::Udp)
            return fail(at(path, "peer"), QStringLiteral("only a UDP link has a fixed peer"));
        QString peer;
        if (!readString(val("peer"), at(path, "peer"), &peer))
            return false;
        // The last colon is the separator, so an IPv6 address keeps its own: "::1:2101" becomes
        // ::1 and 2101. Without a colon, or with the only one at the front, the conversion is
        // skipped and ok stays false. The port is held in a uint until its range is tested, as
        // quint16 would turn 65537 into 1.
        const qsizetype colon = peer.lastIndexOf(QLatin1Char(':'));
        bool ok = false;
        const uint port = colon > 0 ? peer.mid(colon + 1).toUInt(&ok) : 0;
        if (!ok || port == 0 || port > 65535 || !QHostAddress(peer.left(colon)).isLoopback())
            return fail(at(path, "peer"),
                        QStringLiteral("expected a loopback address and a port, like "
                                       "\"127.0.0.1:2101\""));
        l.peerAddress = peer.left(colon);
        l.peerPort = quint16(port);
    }
    if (has("reconnectMs")) {
        if (l.kind != LinkKind::TcpClient)
            return fail(at(path, "reconnectMs"), QStringLiteral("only a TCP client reconnects"));
        // Not below 10 ms, so a client whose peer is absent does not try again in a tight loop.
        if (!readInt(val("reconnectMs"), at(path, "reconnectMs"), 10, MaxDelayMs, &n))
            return false;
        l.reconnectMs = int(n);
    }
    if (has("baud")) {
        if (l.kind != LinkKind::Pty)
            return fail(at(path, "baud"), QStringLiteral("only a pseudo-terminal has a line rate"));
        if (!readInt(val("baud"), at(path, "baud"), 50, 4000000, &n))
            return false;
        l.baudRate = int(n);
    }
    if (has("closeAfterFrames")) {
        if (!readInt(val("closeAfterFrames"), at(path, "closeAfterFrames"), -1, 1000000000, &n))
            return false;
        l.closeAfterFrames = int(n);
    }
    if (has("faults") && !readFaults(val("faults"), at(path, "faults"), false, &l.faults))
        return false;
    if (has("script")) {
        const QString p = at(path, "script");
        if (!val("script").isArray() || val("script").toArray().size() > MaxScriptItems)
            return fail(p,
                        QStringLiteral("expected a list of at most %1 items").arg(MaxScriptItems));
        const QJsonArray a = val("script").toArray();
        for (qsizetype i = 0; i < a.size(); ++i) {
            ScriptItem item;
            if (!readScriptItem(a[i], at(p, i), &item))
                return false;
            l.script.push_back(item);
        }
    }
    *out = l;
    return true;
}

// Reads the devices, then the links, and only then gives names, so an error in a value is reported
// before one about names. Both lists are required and must not be empty. *out is set in the last
// step, so a failure leaves the caller's config untouched.
bool SimConfigReader::readConfig(const QJsonValue &root, SimConfig *out)
{
    if (!root.isObject())
        return fail(QString(), QStringLiteral("the configuration must be a JSON object"));
    const QJsonObject o = root.toObject();
    if (!checkKeys(o, QString(), {"devices", "links", "timeScale"}))
        return false;
    SimConfig config;
    if (o.contains(QLatin1String("timeScale"))) {
        const QJsonValue t = o[QLatin1String("timeScale")];
        // The text form that readInt() takes is not accepted here. Whatever is no number becomes
        // -1 and fails, and the comparison is negated so that NaN would fail as well. The bounds
        // match those SimClock clamps to, so an accepted scale would not be altered there.
        const double scale = t.toDouble(-1);
        if (!t.isDouble() || !(scale >= 0.001 && scale <= 1e6))
            return fail(QStringLiteral("timeScale"),
                        QStringLiteral("expected a number from 0.001 to 1000000"));
        config.timeScale = scale;
    }
    const QJsonValue devices = o[QLatin1String("devices")];
    // No upper limit is tested for devices at this point; readDevice() counts them, those behind
    // routers included. A missing key yields a value that is no array and gets the same error.
    if (!devices.isArray() || devices.toArray().isEmpty())
        return fail(QStringLiteral("devices"), QStringLiteral("expected a list of devices"));
    const QJsonArray d = devices.toArray();
    for (qsizetype i = 0; i < d.size(); ++i) {
        DeviceConfig dc;
        if (!readDevice(d[i], at(QStringLiteral("devices"), i), 0, &dc))
            return false;
        config.devices.push_back(dc);
    }
    const QJsonValue links = o[QLatin1String("links")];
    if (!links.isArray() || links.toArray().isEmpty() || links.toArray().size() > MaxLinks)
        return fail(QStringLiteral("links"),
                    QStringLiteral("expected a list of 1 to %1 links").arg(MaxLinks));
    const QJsonArray l = links.toArray();
    for (qsizetype i = 0; i < l.size(); ++i) {
        LinkConfig lc;
        if (!readLink(l[i], at(QStringLiteral("links"), i), &lc))
            return false;
        config.links.push_back(lc);
    }

    // Names: given or made up, and unique, since tests and logs find things
    // by them.
    QSet<QString> names;
    int counter = 0;
    // Names a device and then, by calling itself, the ones behind it, editing `config` in place.
    // All share one set, so a device behind a router cannot repeat a name from the bus. The
    // counter moves only for unnamed devices, and a router takes its number before its children:
    // an unnamed router with one unnamed child, then another unnamed device, become device1,
    // device2 and device3. It is a std::function because a lambda held in auto cannot be named in
    // its own body.
    std::function<bool(DeviceConfig &, const QString &)> name = [&](DeviceConfig &dev,
                                                                    const QString &path) {
        if (dev.name.isEmpty())
            dev.name = QStringLiteral("device%1").arg(++counter);
        // This also catches a made-up name that meets a given one: a first device called "device1"
        // followed by an unnamed one fails.
        if (names.contains(dev.name))
            return fail(at(path, "name"), QStringLiteral("\"%1\" is used twice").arg(dev.name));
        names.insert(dev.name);
        for (size_t i = 0; i < dev.routedDevices.size(); ++i)
            if (!name(dev.routedDevices[i], at(at(path, "devices"), qsizetype(i))))
                return false;
        return true;
    };
    for (size_t i = 0; i < config.devices.size(); ++i)
        if (!name(config.devices[i], at(QStringLiteral("devices"), qsizetype(i))))
            return false;
    QSet<QString> linkNames;
    for (size_t i = 0; i < config.links.size(); ++i) {
        LinkConfig &lc = config.links[i];
        // Here the number is the position in the list: the second link is link2 even when the
        // first has a name of its own. Links have their own set of names, so a link and a device
        // may share one.
        if (lc.name.isEmpty())
            lc.name = QStringLiteral("link%1").arg(i + 1);
        if (linkNames.contains(lc.name))
            return fail(at(at(QStringLiteral("links"), qsizetype(i)), "name"),
                        QStringLiteral("\"%1\" is used twice").arg(lc.name));
        linkNames.insert(lc.name);
    }
    *out = config;
    return true;
}

// Uses a new reader for each call, so neither the first error text nor the device count carries
// over from an earlier document. `error` may be null and is written on failure only. The size is
// tested before the bytes are copied and parsed, so an oversized text costs no further work.
std::optional<SimConfig> SimConfigReader::parse(QByteArrayView json, QString *error)
{
    SimConfigReader reader;
    if (json.size() > MaxFileBytes) {
        if (error)
            *error = QStringLiteral("the configuration is larger than %1 bytes").arg(MaxFileBytes);
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toByteArray(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error)
            *error = QStringLiteral("not valid JSON at offset %1: %2")
                         .arg(parseError.offset)
                         .arg(parseError.errorString());
        return std::nullopt;
    }
    SimConfig config;
    // The document can be an object or an array at the top. An array is passed on as it is, so
    // that readConfig() refuses it with its ordinary message.
    if (!reader.readConfig(doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array()),
                           &config)) {
        if (error)
            *error = reader.m_error;
        return std::nullopt;
    }
    return config;
}

std::optional<SimConfig> SimConfigReader::readFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    // One byte more than allowed: a file over the limit then still fails the size test in parse(),
    // yet no more than that one extra byte is read, however large the file is.
    const QByteArray bytes = file.read(MaxFileBytes + 1);
    std::optional<SimConfig> config = parse(bytes, error);
    // parse() knows nothing of the file, so its message gets the path put in front. The message
    // for a failed open above has it already.
    if (!config && error)
        *error = path + QStringLiteral(": ") + *error;
    return config;
}

// Shows the less obvious forms next to each other: numbers plain (11) and as text ("0x3F"), a
// device behind a router, a concentrator, and links of three kinds. Its scripted frame is due 1000
// ms after a peer appears and has the body FD 3F 12 0B. The text is JSON and so has no room for
// comments. The raw string ends at the first closing bracket followed by a double quote, so that
// pair must not occur inside it.
QString SimConfigReader::example()
{
    return QStringLiteral(R"({
  "devices": [
    { "name": "reader", "address": "0x3F", "serial": "12345678", "type": "2026",
      "firmware": "01.23", "hardware": "02.01", "region": 0, "baud": 9600,
      "updater": "01.05", "errors": { "20": "0x35" }, "mifareNoCardMs": 2000,
      "faults": { "delayMs": 20, "commandDelayMs": { "11": 50 } },
      "tags": [
        { "name": "label", "type": 4, "uid": "E004010012345678", "blockSize": 4,
          "blockCount": 28, "memory": "01020304", "locked": [0], "afi": 7 },
        { "name": "passing", "type": 3, "uid": "E007000011223344", "rssi": "3203",
          "enterMs": 2000, "leaveMs": 8000 },
        { "name": "card", "type": 20, "uid": "A1B2C3D4" },
        { "name": "gen2", "type": 16, "uid": "300833B2DDD9014000000001", "tid": "E2801105",
          "user": "00112233", "accessPassword": "11223344", "killPassword": "CAFEBABE",
          "value16": 1234 } ],
      "family": "hf", "reportIntervalMs": 500, "progS": "0001123456789ABC",
      "pollReplies": [ { "cmd": 65, "data": "0000" } ] },
    { "name": "router", "address": "0x21", "type": "2046", "router": true,
      "devices": [ { "name": "behind", "address": "0x05", "serial": "00000105" } ] },
    { "name": "hub", "address": "0x30", "type": "2046", "serial": "00000030",
      "groupAddress": false,
      "concentrator": { "burstLength": 4, "resendMs": 500,
                        "messages": [ { "cmd": "0x41", "data": "01 02 03" } ] } }
  ],
  "links": [
    { "name": "tcp", "type": "tcp-server", "address": "127.0.0.1", "port": 2101,
      "script": [ { "at": 1000, "frame": { "start": "command", "dst": "0x3F",
                                           "src": "0x12", "cmd": 11 } } ] },
    { "name": "udp", "type": "udp", "address": "127.0.0.2", "port": 2101 },
    { "name": "serial", "type": "pty", "baud": 9600,
      "faults": { "noise": 3, "crcError": true, "commands": [2], "count": 1 } }
  ],
  "timeScale": 1
}
)");
}

// Written out by hand: the defaults repeat those of SimConfig.h and the value ranges those of the
// readers above, with nothing that compares them, so a change to a key, a default or a limit has
// to be made here as well. The raw string ends at the same pair of characters as in example().
QString SimConfigReader::formatHelp()
{
    return QStringLiteral(R"(Configuration (JSON, at most 1 MiB):
  "devices": list of devices on the bus (all hear every command and answer
    their own address and address 0):
    "name"      unique name (default deviceN)
    "address"   bus address 1..255 (default 0x3F)
    "serial"    serial number, hexadecimal text (default "12345678")
    "type"      device type, hexadecimal text (default "2026")
    "firmware", "hardware"  "major.minor" in hexadecimal (default "01.23", "02.01")
    "region"    region code (default 0)
    "baud"      line rate; on a pseudo-terminal the device answers only when
                the line runs at it, and sends garbage otherwise (default 9600)
    "model"     up to 8 characters appended to the version reply
    "unknownCommandError"  error byte for unknown commands (default 0x35)
    "master"    address its own messages go to at first (default 0x11)
    "ascii"     answers the ASCII protocol ("V"); the first such device does
                (default true)
    "router"    true: forwards routed commands (0x32, address) to "devices"
    "devices"   the devices behind a router
    "concentrator"  numbered messages: "burstLength" (10), "resendMs" (1000),
                "intervalMs" (0), "messages": [{"cmd", "err", "data", "number"}];
                its configuration values, read and set through command 9 by
                index: "schemeId" (0x20460110), "readingTime" (4),
                "filterTime" (50), "activeReaders" (15)
    "faults"    see below
    "state"     "application" (default), "bootloader" (answers with error
                0x34) or "invalid" (no valid application: 0x2F)
    "updater"   "major.minor": the updater version, sent as version-reply
                bytes 10-11 by a device without "model" (default: none)
    "groupAddress"  also answers its group address, address & 0xF0
                (default true)
    "baudChange"  how 10 [3, code] is taken: "answer" (acknowledge, then
                switch; default), "refuse" (error 0x2B), "silent" (switch
                without answering); codes 1..96 (9600..921600 baud)
    "errors"    {"command code": error byte}: the command is answered with
                that error byte and no data
    "answerAs"  {"command code": command code}: the reply carries the other
                code
    "restartMs" silence after 1 [] (restart), 1 [BB BB] (into the boot
                loader), 1 [AA AA] (out of it) or a power-on (default 500)
    "family"    "hf" (103-byte configuration block; default) or "uhf" (image
                of 52, 76 or 117 bytes by firmware below 1.02, below 1.06,
                from 1.06)
    "hfBlock", "uhfImage", "powerTable"  factory images in hexadecimal
                (shorter: zeros follow; the power table has 50 bytes); they
                persist while the simulator runs; 9 [02 3E] and "R" restore
                them
    "withholdConfigAck"  a configuration write is stored but not answered
    "readerTest"  12 [] (start the reader test) is acknowledged
    "configurable"  kelvo-sim serves a Stelvane description program and its
                configuration areas 10-12 through 9 [id, sub] (the default
                reader does)
    "progH"     Prog-H, 9 [07 40] -> 07 lo hi (default 298)
    "progS"     Prog-S bytes, 23 [00] (default "0001000000003930"; "": no
                data, 0x33)
    "status"    data of the status reply, 13 (default: the long-range HF
                record 00, status, flags, power, modulation, temperature,
                noise min/avg/max low byte first)
    "noise"     [[min, avg, max], ...] noise values in mV (0..65535) of the
                status replies, one triple per request in turn; a "uhf"
                device without "status" then answers its 14-byte
                measurement record (25 degrees, power 27, setting 10)
    "freeChannels"  channel numbers answered to 17 [] (default "03070C")
    "hfDiagnosis"  bytes after b in the reply to 17 [b]
    "plotData"  data of the reply to 145
    "spectrum"  256 signed values of the measurement application's spectrum
                (16 [02 F0 ..] samples, 16 [04 F0 n] reads block n of 16, big
                endian; each value is the square of the point shown; default:
                a peak at point 129)
    "readerTestSteps"  [[power setting, successful scans], ...]: with
                "readerTest", 12 [] is followed by a measurement message (13)
                per step and the command frame 12
    "powerSweep"  [[power in 0.1 dBm, reads], ...]: a soft trigger (133)
                is followed per step by a 19-byte status (13, RF mode 8) and
                its tag reads (65), then a status with RF mode 0
    "finderTagPower"  the tag finder's tag answers from this power (dBm) on:
                after the finder's settings (9 [8A 1C ..], [8A 12 04] or
                [8A 16 04]) a trigger sweeps the set range up to it
    "pollReplies"  [{"cmd", "err", "data"}]: handed out one by one to polls
                (11), then the plain poll reply
    "reportIntervalMs"  report mode (10 [2]): tag data (65) every so many ms
                (default 1000)
    "mifareNoCardMs"  Mifare select answers "no card" (0x80) this long after
                the first select of a conversation (default 0)
    "mifareShortRead"  a Mifare block read returns 15 bytes instead of 16
    "asciiExtraCharacter"  ASCII replies with the optional extra character:
                "D0..", "G000..", and block reads as "1" + block + data
    "tags"      the transponders in the reader's field:
      "name"    unique within the reader (default tagN); the control API
                finds tags by it
      "type"    tag type code (default 4; 16 Gen2, 20 Mifare)
      "uid"     serial number or EPC in hexadecimal (required)
      "blockSize", "blockCount"  block memory (default 4 x 28; Mifare 16 x 64)
      "memory"  initial block contents in hexadecimal
      "locked"  [block numbers locked for good]
      "afi"     application family identifier (default 0)
      "tid", "user"  Gen2 TID and user memory in hexadecimal
      "accessPassword", "killPassword"  Gen2 passwords, hexadecimal (0: none)
      "rssi"    two signal-strength bytes, "value16", "value32": extra
                information sent with each inventory record
      "enterMs", "leaveMs"  presence schedule in simulated ms after start
                (default 0 and -1, always there)
    Reader commands: 1, 2, 4, 9, 10, 11, 13, 14, 15, 16 (Mifare), 17, 20, 23,
    129, 130 (inventory), 131 (read), 132 (write), 133, 134 (lock and
    security status), 135 (AFI), 136 (Gen2 tag functions), 145; ASCII "+",
    "-", "A0FF", "A000", "D", "F1".."F3", "GFF00", "C00..", "I", "L..",
    "L@0", "M..", "N..", "R", "V", "W.." (standard reads answer in the "T"
    form, multiple reads with the first block of the first tag of the type)
  "timeScale"  simulated ms per wall-clock ms for every delay and schedule
    (default 1; 100 runs a 10 s timeline in 100 ms)
  "links": list of ways in (every socket binds a loopback address):
    "type"      "tcp-server" (Tavro connects; default port 2101),
                "tcp-client" (connects to Tavro's bridge, e.g. port 11111),
                "udp" (answers each datagram's sender; bind 127.0.0.2 so Tavro
                can use the same port on 127.0.0.1), "pty" (prints the slave path)
    "name", "address" (127.0.0.1), "port" (2101; 0 = any free port)
    "peer"      UDP: "address:port" for messages before any datagram came
    "reconnectMs"  TCP client: pause before connecting again (500)
    "baud"      pty: line rate at start (9600)
    "closeAfterFrames"  drop the connection when that many frames came
    "faults"    apply to everything sent on the link
    "script"    [{"at": ms after a peer appeared, "bytes": "FF FD .." or
                "frame": {"start": "command"|"message", "dst", "src", "route",
                "cmd", "err", "data"}}]; commands of another master use "command"
  "faults": "crcError" (bool), "noise" (bytes before a frame), "dummies"
    (0xFF before a frame), "startByteMidFrame" (bool), "noReply" (bool),
    "closeConnection" (bool), "delayMs", "commandDelayMs" {"code": ms},
    "escapeBytes" (devices: serial number and CRC need stuffing),
    "commands" [codes the faults apply to; default all], "count" (how many
    frames; default -1 = all)
Numbers may be written as JSON numbers or as text ("0x3F", "63").
)");
}

} // namespace kelvosim
