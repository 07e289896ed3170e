/*
 * Turns the text of the radio list into a RadioConfig in two passes. The first splits lines and
 * fields, checks the values and sets complete radios aside with their line numbers. The second
 * applies the rules that need the whole list: permitted hosts, unique serials and the limit on
 * radios. Errors are collected as texts rather than thrown, so a bad line costs only itself.
 */
#include "RadioConfig.h"

#include "V7wLib.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>
#include <set>

namespace usbradio {

namespace {

std::string_view trim(std::string_view s)
{
    // The carriage return counts as blank so that files with CRLF line ends parse like the others.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string lower(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
        // Only A to Z change, whatever the locale; the bytes of UTF-8 texts stay as they are.
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return out;
}

bool parseInt(std::string_view s, long long min, long long max, long long *out)
{
    long long v = 0;
    const char *end = s.data() + s.size();
    // from_chars stops at the first character that is no digit, so comparing r.ptr with end
    // refuses "12x". It takes no leading plus sign or blank either. On failure the caller's number
    // is left untouched.
    const auto r = std::from_chars(s.data(), end, v);
    if (s.empty() || r.ec != std::errc() || r.ptr != end || v < min || v > max)
        return false;
    *out = v;
    return true;
}

// Texts end up in fixed zero-terminated record fields; control characters
// (a zero byte above all) would cut or garble them.
bool plainText(std::string_view s)
{
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative there and
    // count as control characters.
    return std::none_of(s.begin(), s.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// "host:port" or "[v6]:port".
bool parseEndpoint(std::string_view s, std::string *host, uint16_t *port)
{
    std::string_view h;
    std::string_view p;
    if (!s.empty() && s.front() == '[') {
        const size_t close = s.find(']');
        if (close == std::string_view::npos || close + 1 >= s.size() || s[close + 1] != ':')
            return false;
        // In "[::1]:10001" the bracket closes at index 4, so the host is "::1" and the port text
        // starts at index 6.
        h = s.substr(1, close - 1);
        p = s.substr(close + 2);
    } else {
        const size_t colon = s.rfind(':');
        if (colon == std::string_view::npos)
            return false;
        h = s.substr(0, colon);
        p = s.substr(colon + 1);
        if (h.find(':') != std::string_view::npos)
            return false; // a v6 address needs its brackets
    }
    long long n = 0;
    if (h.empty() || h.size() > 253 || !plainText(h) || h.find(' ') != std::string_view::npos ||
        !parseInt(p, 1, 65535, &n))
        return false;
    *host = std::string(h);
    *port = static_cast<uint16_t>(n);
    return true;
}

// A radio that passed the checks of its own line, kept with the line number so that errors of the
// second pass can still name it.
struct Pending
{
    size_t line = 0;
    RadioSpec spec;
};

std::string at(size_t line, const std::string &what)
{
    return "line " + std::to_string(line) + ": " + what;
}

} // namespace

// Judges the text alone, without a name lookup: a host name other than "localhost" counts as
// remote even if it would resolve to 127.0.0.1. The host is copied because inet_pton needs a
// zero-terminated string.
bool RadioConfigReader::isLoopbackHost(std::string_view host)
{
    if (lower(host) == "localhost")
        return true;
    const std::string h(host);
    in_addr v4{};
    if (inet_pton(AF_INET, h.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, h.c_str(), &v6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

RadioConfig RadioConfigReader::parse(std::string_view text)
{
    RadioConfig config;
    if (text.size() > kMaxConfigBytes) {
        config.errors.push_back("radio list larger than " + std::to_string(kMaxConfigBytes) +
                                " bytes; no radio is attached");
        return config;
    }

    std::vector<Pending> pending;
    size_t lineNo = 0;
    size_t pos = 0;
    // The end of the text closes a line too, so the last one needs no newline; pos then becomes
    // size + 1, which ends the loop. The field loop below works the same way.
    while (pos <= text.size()) {
        const size_t end = text.find_first_of("\n|", pos);
        const std::string_view raw =
            text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        pos = end == std::string_view::npos ? text.size() + 1 : end + 1;
        ++lineNo;

        const std::string_view line = trim(raw);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.size() > kMaxLineBytes) {
            config.errors.push_back(at(lineNo, "line too long"));
            continue;
        }

        RadioSpec spec;
        bool haveSerial = false, haveEndpoint = false, haveRadioKey = false, allowRemote = false;
        bool haveAllowRemote = false;
        std::set<std::string> seen;
        std::string error;
        size_t fieldPos = 0;
        while (error.empty() && fieldPos <= line.size()) {
            const size_t semi = line.find(';', fieldPos);
            const std::string_view field =
                trim(line.substr(fieldPos, semi == std::string_view::npos ? std::string_view::npos
                                                                          : semi - fieldPos));
            fieldPos = semi == std::string_view::npos ? line.size() + 1 : semi + 1;
            // A trailing or doubled ";" yields an empty field, which is passed over.
            if (field.empty())
                continue;
            const size_t eq = field.find('=');
            if (eq == std::string_view::npos) {
                error = "field without \"=\"";
                break;
            }
            const std::string key = lower(trim(field.substr(0, eq)));
            const std::string_view value = trim(field.substr(eq + 1));
            // The key is already in lower case, so "Baud" after "baud" is a repeat too.
            if (!seen.insert(key).second) {
                error = "key \"" + key + "\" given twice";
                break;
            }
            long long n = 0;
            if (key == "allowremote") {
                if (!parseInt(value, 0, 1, &n))
                    error = "allowRemote must be 0 or 1";
                haveAllowRemote = true;
                allowRemote = n == 1;
                continue;
            }
            haveRadioKey = true;
            if (key == "serial") {
                // A refused value still reaches the spec here and in the branches below, but error
                // ends the field loop and the spec is dropped with its line.
                if (value.empty() || value.size() > V7W_RADIO_TEXT_MAX || !plainText(value))
                    error = "serial must be 1 to 255 printable bytes";
                spec.serialNumber = std::string(value);
                haveSerial = true;
            } else if (key == "name") {
                if (value.size() > V7W_RADIO_TEXT_MAX || !plainText(value))
                    error = "name must be at most 255 printable bytes";
                spec.name = std::string(value);
            } else if (key == "endpoint") {
                if (!parseEndpoint(value, &spec.host, &spec.port))
                    error = "endpoint must be host:port with a port from 1 to 65535";
                haveEndpoint = true;
            } else if (key == "type") {
                if (!parseInt(value, -32768, 65535, &n))
                    error = "type must be a number from -32768 to 65535";
                // Signed and unsigned notation both work, since only the low 16 bits count: 65535
                // and -1 give the same type, and 40000 becomes -25536.
                spec.deviceType = static_cast<int16_t>(static_cast<uint16_t>(n & 0xFFFF));
            } else if (key == "converter") {
                if (!parseInt(value, 0, 1, &n))
                    error = "converter must be 0 or 1";
                // type and converter write the same field, so with converter=1 the later of the
                // two on the line wins; converter=0 leaves the type alone.
                if (n == 1)
                    spec.deviceType = V7W_DEVICE_TYPE_CONVERTER;
            } else if (key == "baud") {
                if (!parseInt(value, 1, 100000000, &n))
                    error = "baud must be a positive number";
                spec.baudRate = static_cast<int32_t>(n);
            } else if (key == "resetdelay") {
                if (!parseInt(value, 0, 600000, &n))
                    error = "resetDelay must be 0 to 600000 ms";
                spec.resetDelayMs = static_cast<int32_t>(n);
            } else {
                error = "unknown key \"" + key + "\"";
            }
        }
        if (error.empty() && haveAllowRemote && haveRadioKey)
            error = "allowRemote stands on a line of its own";
        if (error.empty() && haveRadioKey && (!haveSerial || !haveEndpoint))
            error = "a radio needs serial and endpoint";
        if (!error.empty()) {
            config.errors.push_back(at(lineNo, error));
            continue;
        }
        // If several lines set allowRemote, the last one counts. A line of nothing but ";" has
        // neither flag and drops out without an error.
        if (haveAllowRemote)
            config.allowRemote = allowRemote;
        else if (haveRadioKey)
            pending.push_back({lineNo, std::move(spec)});
    }

    // Hosts are checked once the whole list is read: allowRemote may follow
    // the radios it applies to.
    std::set<std::string> serials;
    for (Pending &p : pending) {
        if (!config.allowRemote && !isLoopbackHost(p.spec.host)) {
            config.errors.push_back(at(p.line, "endpoint " + p.spec.host +
                                                   " is not on the loopback interface "
                                                   "(allowRemote=1 permits it)"));
            continue;
        }
        // The serial is recorded only after the host check, so a radio refused for its host leaves
        // its serial free for a later line. Of two permitted radios with one serial, the first
        // stays.
        if (!serials.insert(p.spec.serialNumber).second) {
            config.errors.push_back(at(p.line, "serial " + p.spec.serialNumber + " listed twice"));
            continue;
        }
        if (config.radios.size() >= kMaxRadios) {
            config.errors.push_back(
                at(p.line, "more than " + std::to_string(kMaxRadios) + " radios"));
            continue;
        }
        config.radios.push_back(std::move(p.spec));
    }
    return config;
}

} // namespace usbradio
