#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <functional>
#include <utility>
#include <vector>

class CZub;

// What the UHF reader configuration window's controls hold. A list or a
// group of option buttons holds the index of its selection, -1 for none;
// text boxes hold their text. The window only mirrors this.
struct ZubSettingsControls
{
    // The operating mode list: caption and item data per entry, refilled at
    // every show.
    std::vector<std::pair<QString, int>> modeEntries;
    int mode = -1;
    bool antiCollision = false;
    bool suid = false;
    bool portalOn = false;
    bool fastMode = false;
    int testPower = -1; // 0 "intern", 1 "extern"
    int tag = -1;       // the tag-type button
    int beeper = -1;
    std::array<int, 3> led{-1, -1, -1}; // red, yellow, green
    QStringList powerLabels;
    int power = -1;
    // Byte 32.
    bool hfPowerOn = false;
    bool skipGen1Crc = false;
    bool reportMode = false;
    bool selftest = false;
    bool timeStamp = false;
    bool singleShot = false;
    // Byte 1.
    int regulation = -1; // "FH", "ETSI2W", "ETSI 0.5W", "no regulation"
    bool cs = false;
    bool lds = false;
    bool fc = false;
    bool sw = false;
    int trigger = -1;
    int goodRead = -1;
    bool channelsAll = false;
    std::array<int, 2> address{-1, -1}; // read, write start address
    std::array<int, 2> blocks{-1, -1};  // read, write block count - 1
    bool reverseDataBytes = false;

    QString refCounter;
    QString progCounter;
    QString swCounter;
    QString maxChannel;
    QString channelStep;
    QString channelSelect;
    QString hoppingInterval;
    QString iso18000Interval;
    QString offTime;
    QString portalReadAttempts;
    QString shutOffTemp;
    QString tagTimeout;
    QString readCycles;
    QString triggerTime;
    QString goodReadTime;
};

// Which controls exist for the reader's firmware; fixed when the window
// loads.
struct ZubSettingsGates
{
    bool offTimeShown = false;
    bool portalFrameShown = false;
    bool tagOptionsShown = false;
    bool skipGen1CrcShown = false;
    bool tagWithUidShown = false;
    bool channelsFrameShown = false;
    bool startTestEnabled = false;
    bool suidShown = false;
    bool reverseDataBytesEnabled = false;
};

// What the selected operating mode shows and enables.
struct ZubModeVisibility
{
    bool progDataEnabled = false;
    bool addressLabelsShown = true;
    bool readBoxesShown = true;
    bool writeBoxesShown = true;
    bool boxesEnabled = true;
    bool testPowerShown = false;
    bool startTestShown = false;
};

// What the selected tag type enables.
struct ZubTagEnabling
{
    bool suidEnabled = false;
    bool tagOptionsEnabled = false;
    bool skipGen1CrcEnabled = false;
    bool fastModeEnabled = false;
};

// The text boxes with a limit.
enum class ZubTextBox {
    RefCounter,
    ProgCounter,
    SwCounter,
    MaxChannel,
    ChannelStep,
    ChannelSelect,
    Iso18000Interval,
    OffTime,
    TagTimeout,
    ReadCycles,
    HoppingInterval,
    ShutOffTemp,
    TriggerTime,
    GoodReadTime,
};

// The UHF reader configuration window without its widgets: shows the
// register image in the controls and gathers them back step by step (each
// step reads the byte it changes at that moment), with the firmware gates,
// the mode and tag-type rules, the text limits and the modified mark.
class ZubSettingsModel
{
public:
    // Operating mode item data.
    enum ModeData {
        ModeRead = 0,
        ModeWrite = 1,
        ModePortal = 2,
        ModeTest = 3,
        ModeSerialNumber = 4
    };
    // Firmware from which the window offers its controls.
    static constexpr qint32 TestFirmware = 0xFFFF;
    static constexpr qint32 SkipGen1CrcFrom = 0x110;
    static constexpr qint32 FastModeTagiduHardwareFrom = 0x112;
    static constexpr int PowerPresets = 10;
    static constexpr int MaxBlocks = 18;
    static constexpr int Addresses = 256;
    static constexpr int TagButtons = 7;
    static constexpr qint32 FixedPowerLabelTypes[] = {0x2089, 0x2093};
    static constexpr char PowerSection[] = "ZubPowerSettings";

    static QStringList triggerEntries();
    static QStringList goodReadEntries();
    static QStringList beeperEntries();
    static QStringList ledEntries();
    static QStringList addressEntries();
    static QStringList blockEntries();
    static QStringList tagCaptions();
    static std::vector<std::pair<QString, int>> modeEntries(qint32 firmware);
    // The ten power labels: fixed for the low-power readers, else the
    // [ZubPowerSettings] values (keys "0" to "9") or their defaults.
    using PowerSetting = std::function<QString(const QString &key, const QString &fallback)>;
    static QStringList powerLabels(qint32 deviceType, const PowerSetting &setting = {});
    static QStringList defaultPowerLabels();

    // The tag-type button of a register code (-1 none) and the code a
    // button writes.
    static int tagButtonOf(int code);
    static int tagCodeOf(int button);

    // The number at the start of a text, 0 when there is none, rounded to
    // the nearest integer with ties to the even one.
    static qint64 leadingNumber(const QString &text);
    // The maximum of a text box (the channel select box follows "max
    // channel" at that moment).
    int textMaximum(ZubTextBox box) const;
    // A text box's limit: the text, or the maximum when the number at its
    // start exceeds it.
    QString limited(ZubTextBox box, const QString &text) const;

    ZubSettingsControls &controls() { return m_controls; }
    const ZubSettingsControls &controls() const { return m_controls; }

    // The load of the window: the gates of firmware F, the fixed lists.
    static ZubSettingsGates gates(qint32 firmware);

    // image -> controls, with the image's firmware and the device type at
    // the time of the show.
    void show(const CZub &zub, qint32 deviceType, const PowerSetting &setting = {});
    // controls -> image, the fifteen steps.
    void gather(CZub &zub) const;

    ZubModeVisibility modeVisibility() const;
    static ZubTagEnabling tagEnabling(int button, qint32 firmware, qint32 hardwareVersion);

    // The "all" box: checking it selects all twelve channels at once.
    static constexpr qint16 AllChannels = 0xFFF;
    void setChannelsAll(CZub &zub, bool checked);

    // The modified mark: set by the operator's changes, never while the
    // image is shown; cleared by a show.
    bool modified() const { return m_modified; }
    bool loading() const { return m_loading; }
    void markModified()
    {
        if (!m_loading)
            m_modified = true;
    }
    // A changed text box: limited, then marked (except "read cycles").
    void editText(ZubTextBox box, const QString &text);
    QString &text(ZubTextBox box);

private:
    ZubSettingsControls m_controls;
    bool m_loading = false;
    bool m_modified = false;
};
