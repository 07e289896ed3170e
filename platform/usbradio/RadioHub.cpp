/*
 * Serves the library's calls on a list of virtual radios built from the configuration. Calls that
 * use the list or the selection take m_mutex; load, ensureLoaded, attached and selected rely on
 * their caller holding it. At most one radio is selected at a time, and the data and register
 * calls act on that one. The configuration is read by init while nothing is selected, or by the
 * first call that needs the list after close.
 */
#include "RadioHub.h"

#include "V7wLib.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace usbradio {

namespace {

ConfigText readFile(const std::string &path)
{
    ConfigText out;
    out.origin = path;
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file) {
        // A missing file is the plain case: no radio configured.
        if (errno != ENOENT)
            out.error = "cannot read " + path + ": " + std::strerror(errno);
        return out;
    }
    // One byte over the limit is enough for the reader to refuse the file.
    std::string text(RadioConfigReader::kMaxConfigBytes + 1, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), file));
    // fread comes up short at the end of the file as well as on an error; ferror tells them apart,
    // so a partly read list is not parsed.
    if (std::ferror(file))
        out.error = "cannot read " + path;
    else
        out.text = std::move(text);
    std::fclose(file);
    return out;
}

void putLe32(int32_t *target, int32_t value)
{
    // The records are little-endian whatever the host; on the hosts we build
    // for this is a plain store.
    uint8_t bytes[4];
    // The lowest byte goes first: 9600 (0x2580) is stored as 80 25 00 00. Shifting an unsigned
    // copy gives negative values their two's complement bytes.
    const auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(v >> (8 * i));
    std::memcpy(target, bytes, 4);
}

} // namespace

ConfigText RadioHub::environmentConfig()
{
    // The first source that is set wins, and the later ones are not looked at. This variable
    // counts even when empty, giving a list without radios, whereas the variables below are passed
    // over when empty.
    if (const char *list = std::getenv("V7WLIB_RADIOS")) {
        ConfigText out;
        out.text = list;
        out.origin = "V7WLIB_RADIOS";
        return out;
    }
    if (const char *file = std::getenv("V7WLIB_CONFIG"); file && *file)
        return readFile(file);
    std::string base;
    if (const char *xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char *home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.config";
    else
        return {};
    return readFile(base + "/v7wlib/radios.conf");
}

int64_t RadioHub::steadyNowMs()
{
    using namespace std::chrono;
    // The steady clock does not jump when the system time is set, so intervals measured with it
    // stay true.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

RadioHub::RadioHub(ConfigSource source, Clock clock)
    : m_source(std::move(source))
    , m_clock(std::move(clock))
{}

std::vector<std::string> RadioHub::configErrors() const
{
    // The copy is made under the lock because a reload rewrites m_errors. Asking for the errors
    // does not itself load the configuration.
    std::lock_guard lock(m_mutex);
    return m_errors;
}

void RadioHub::ensureLoaded()
{
    if (!m_loaded)
        load();
}

void RadioHub::load()
{
    // A hub without a source behaves as if the list were empty.
    const ConfigText source = m_source ? m_source() : ConfigText{};
    RadioConfig config = RadioConfigReader::parse(source.text);
    m_errors.clear();
    if (!source.error.empty())
        m_errors.push_back(source.error);
    for (const std::string &e : config.errors)
        m_errors.push_back(source.origin + ": " + e);
    // The library has no window of its own; a refused line is reported on
    // stderr once, not on every reading.
    if (m_errors != m_reportedErrors) {
        for (const std::string &e : m_errors)
            std::fprintf(stderr, "v7wlib: %s\n", e.c_str());
        m_reportedErrors = m_errors;
    }

    // Radios are matched by serial number, so one that stays listed keeps its object and id and
    // only takes over the new settings. If A has id 1 and B id 2, a new list of B and C leaves B
    // at 2 and gives C the next unused id.
    std::map<std::string, std::shared_ptr<VirtualRadio>> previous;
    for (auto &radio : m_radios)
        previous[radio->spec().serialNumber] = radio;
    std::vector<std::shared_ptr<VirtualRadio>> radios;
    for (const RadioSpec &spec : config.radios) {
        auto it = previous.find(spec.serialNumber);
        if (it != previous.end()) {
            it->second->update(spec, config.allowRemote);
            radios.push_back(it->second);
        } else {
            radios.push_back(std::make_shared<VirtualRadio>(spec, m_nextId++, config.allowRemote));
        }
    }
    m_radios = std::move(radios);
    m_loaded = true;
}

// The pointers are borrowed from m_radios and hold only while the lock is kept and the list is not
// reloaded. Their order is that of the configuration, and a position in this list is the index
// select takes. With the first of three radios away, index 0 means the second.
std::vector<VirtualRadio *> RadioHub::attached(int64_t now) const
{
    std::vector<VirtualRadio *> out;
    for (const auto &radio : m_radios)
        if (radio->attached(now))
            out.push_back(radio.get());
    return out;
}

// Writes *error only when it returns null. A radio that is away stays selected, so later calls
// reach it again once it is attached.
VirtualRadio *RadioHub::selected(int64_t now, int32_t *error) const
{
    if (!m_selected) {
        *error = V7W_INVALID_HANDLE;
        return nullptr;
    }
    if (!m_selected->attached(now)) {
        *error = V7W_RADIO_NOT_PRESENT;
        return nullptr;
    }
    return m_selected.get();
}

int32_t RadioHub::init()
{
    std::lock_guard lock(m_mutex);
    // With a radio selected the list stays as it is, so a repeated init does not replace radios in
    // use.
    if (!m_selected)
        load();
    return V7W_OK;
}

int32_t RadioHub::close()
{
    std::lock_guard lock(m_mutex);
    for (auto &radio : m_radios)
        radio->closeLink();
    // m_radios is kept on purpose and only marked as not loaded: the next load matches serials
    // against it, which lets the radios keep their ids.
    m_selected.reset();
    m_loaded = false;
    return V7W_OK;
}

int32_t RadioHub::getVersion(int32_t *version)
{
    // The caller must provide room for three 32-bit numbers: major, minor and build. No lock is
    // needed, as only constants are read.
    if (!version)
        return V7W_INVALID_PARAMETER;
    putLe32(version, kVersionMajor);
    putLe32(version + 1, kVersionMinor);
    putLe32(version + 2, kVersionBuild);
    return V7W_OK;
}

int32_t RadioHub::attachedRadios(int32_t *count)
{
    if (!count)
        return V7W_INVALID_PARAMETER;
    std::lock_guard lock(m_mutex);
    ensureLoaded();
    putLe32(count, static_cast<int32_t>(attached(m_clock()).size()));
    return V7W_OK;
}

int32_t RadioHub::attachedRadioIds(int32_t *ids, int32_t sizeInBytes)
{
    if (sizeInBytes < 0 || (!ids && sizeInBytes > 0))
        return V7W_INVALID_PARAMETER;
    std::lock_guard lock(m_mutex);
    ensureLoaded();
    const std::vector<VirtualRadio *> list = attached(m_clock());
    // As many ids as the caller's list holds; the result says how many are
    // in it, so a caller never reads past what was written.
    const size_t n = std::min(list.size(), static_cast<size_t>(sizeInBytes) / 4);
    for (size_t i = 0; i < n; ++i)
        putLe32(ids + i, list[i]->id());
    return static_cast<int32_t>(n);
}

int32_t RadioHub::select(int32_t index, bool fresh)
{
    std::lock_guard lock(m_mutex);
    ensureLoaded();
    const int64_t now = m_clock();
    const std::vector<VirtualRadio *> list = attached(now);
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        return V7W_NO_SUCH_RADIO;
    VirtualRadio *chosen = list[static_cast<size_t>(index)];
    // Only a change of radio closes the old link. The selection is made before the link is tried,
    // so the chosen radio stays selected even when linking fails.
    if (m_selected.get() != chosen) {
        if (m_selected)
            m_selected->closeLink();
        // attached hands out plain pointers, so the owning shared_ptr is found again by address.
        for (auto &radio : m_radios)
            if (radio.get() == chosen)
                m_selected = radio;
    }
    // Selecting the selected radio again keeps its link; opening makes it anew.
    return fresh ? chosen->reopenLink(now) : chosen->ensureLink(now);
}

int32_t RadioHub::selRadio(int32_t index)
{
    return select(index, false);
}

int32_t RadioHub::openRadio(int32_t index)
{
    return select(index, true);
}

int32_t RadioHub::closeRadio(int32_t index)
{
    // The index is checked for its sign only: the radio closed is the selected one, and with none
    // selected the call still succeeds.
    if (index < 0)
        return V7W_INVALID_PARAMETER;
    std::lock_guard lock(m_mutex);
    if (m_selected)
        m_selected->closeLink();
    m_selected.reset();
    return V7W_OK;
}

int32_t RadioHub::enumerateRadio(void *record, int32_t recordSize)
{
    if (!record)
        return V7W_INVALID_PARAMETER;
    if (recordSize < V7W_RADIO_RECORD_SIZE)
        return V7W_BUFFER_TOO_SMALL;
    std::lock_guard lock(m_mutex);
    ensureLoaded();
    int32_t error = V7W_OK;
    VirtualRadio *radio = selected(m_clock(), &error);
    if (!radio)
        return error;
    radio->fillRecord(static_cast<uint8_t *>(record));
    return V7W_OK;
}

int32_t RadioHub::enumerateRadioId(int32_t radioId, void *record, int32_t recordSize)
{
    if (!record)
        return V7W_INVALID_PARAMETER;
    if (recordSize < V7W_RADIO_RECORD_SIZE)
        return V7W_BUFFER_TOO_SMALL;
    std::lock_guard lock(m_mutex);
    ensureLoaded();
    // Searches by id and neither needs nor changes the selection. A listed radio that is away at
    // the moment is not found.
    for (VirtualRadio *radio : attached(m_clock())) {
        if (radio->id() == radioId) {
            radio->fillRecord(static_cast<uint8_t *>(record));
            return V7W_OK;
        }
    }
    return V7W_NO_SUCH_RADIO;
}

int32_t RadioHub::sendData(const uint8_t *data, int32_t count)
{
    std::lock_guard lock(m_mutex);
    ensureLoaded();
    // One reading of the clock serves both the presence check and the transfer, so both judge the
    // same moment.
    const int64_t now = m_clock();
    int32_t error = V7W_OK;
    VirtualRadio *radio = selected(now, &error);
    return radio ? radio->send(data, count, now) : error;
}

int32_t RadioHub::newDataAvailable(int32_t *count)
{
    if (!count)
        return V7W_INVALID_PARAMETER;
    std::lock_guard lock(m_mutex);
    ensureLoaded();
    const int64_t now = m_clock();
    int32_t error = V7W_OK;
    VirtualRadio *radio = selected(now, &error);
    // A negative n is an error, either from selected or from the radio itself; it becomes the
    // result and *count stays untouched.
    const int32_t n = radio ? radio->available(now) : error;
    if (n < 0)
        return n;
    putLe32(count, n);
    return V7W_OK;
}

int32_t RadioHub::receiveData(uint8_t *buffer, int32_t count)
{
    std::lock_guard lock(m_mutex);
    ensureLoaded();
    const int64_t now = m_clock();
    int32_t error = V7W_OK;
    VirtualRadio *radio = selected(now, &error);
    return radio ? radio->receive(buffer, count, now) : error;
}

int32_t RadioHub::getRegister(int32_t number, int32_t *value)
{
    std::lock_guard lock(m_mutex);
    ensureLoaded();
    int32_t error = V7W_OK;
    // Without an attached selection the radio is not asked, and *value keeps what it held.
    VirtualRadio *radio = selected(m_clock(), &error);
    return radio ? radio->getRegister(number, value) : error;
}

int32_t RadioHub::setRegister(int32_t number, int32_t value)
{
    std::lock_guard lock(m_mutex);
    ensureLoaded();
    int32_t error = V7W_OK;
    VirtualRadio *radio = selected(m_clock(), &error);
    return radio ? radio->setRegister(number, value) : error;
}

} // namespace usbradio
