#pragma once

#include "RadioConfig.h"
#include "VirtualRadio.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace usbradio {

// Where the radio list comes from: its text and a name for messages.
struct ConfigText
{
    std::string text;
    std::string origin;
    std::string error; // set when the source could not be read
};

// The state behind the library's entry points: the radios of the
// configuration, which of them is selected, and the links. One lock guards
// everything, so the entry points may be called from any thread.
//
// The radio list is read on the first call and again by Init while no radio is
// selected (after Close, or before the first selection). Radios keep their id,
// link and drop-out time across a reading as long as their serial number stays
// in the list.
class RadioHub
{
public:
    static constexpr int32_t kVersionMajor = 1;
    static constexpr int32_t kVersionMinor = 0;
    static constexpr int32_t kVersionBuild = 7;

    using ConfigSource = std::function<ConfigText()>;
    using Clock = std::function<int64_t()>;

    // The radio list from V7WLIB_RADIOS (the list itself), else from the file
    // V7WLIB_CONFIG names, else from $XDG_CONFIG_HOME/v7wlib/radios.conf
    // (~/.config/v7wlib/radios.conf).
    static ConfigText environmentConfig();
    static int64_t steadyNowMs();

    explicit RadioHub(ConfigSource source = environmentConfig, Clock clock = steadyNowMs);

    int32_t init();
    int32_t close();
    int32_t getVersion(int32_t *version);
    int32_t attachedRadios(int32_t *count);
    int32_t attachedRadioIds(int32_t *ids, int32_t sizeInBytes);
    int32_t selRadio(int32_t index);
    int32_t openRadio(int32_t index);
    int32_t closeRadio(int32_t index);
    int32_t enumerateRadio(void *record, int32_t recordSize);
    int32_t enumerateRadioId(int32_t radioId, void *record, int32_t recordSize);
    int32_t sendData(const uint8_t *data, int32_t count);
    int32_t newDataAvailable(int32_t *count);
    int32_t receiveData(uint8_t *buffer, int32_t count);
    int32_t getRegister(int32_t number, int32_t *value);
    int32_t setRegister(int32_t number, int32_t value);

    // What the last reading refused (for tests and the trace).
    std::vector<std::string> configErrors() const;

private:
    void ensureLoaded();
    void load();
    std::vector<VirtualRadio *> attached(int64_t now) const;
    // The selected radio when it is attached; otherwise null with the code.
    VirtualRadio *selected(int64_t now, int32_t *error) const;
    int32_t select(int32_t index, bool fresh);

    mutable std::mutex m_mutex;
    ConfigSource m_source;
    Clock m_clock;
    bool m_loaded = false;
    std::vector<std::shared_ptr<VirtualRadio>> m_radios; // in list order
    std::shared_ptr<VirtualRadio> m_selected;
    int32_t m_nextId = 1;
    std::vector<std::string> m_errors;
    std::vector<std::string> m_reportedErrors;
};

} // namespace usbradio
