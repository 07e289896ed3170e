#pragma once

#include "ConfigurationRegister.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>

// What the reader settings window's controls hold: list selections (-1: none),
// check boxes and the two time texts. The window only mirrors this.
struct ReaderSettingsControls
{
    int afi = -1;
    int goodRead = -1;
    int trigger = -1;
    int mode = -1;
    std::array<int, 2> address{-1, -1}; // read start (0 is "SNR"), write start
    std::array<int, 2> blocks{-1, -1};  // block counts, index = count - 1
    std::array<int, 2> blockListCount{9, 9};
    int power = -1;
    int easLevel = -1;
    int tagsInField = -1;
    int icodeMode = -1;
    int isoMode = -1;
    int isoModulation = -1;
    int isoCarrier = -1;
    int isoDataRate = -1;
    QString triggerTime;
    QString goodReadTime;
    std::array<bool, 8> tag{};
    bool reverseDataBytes = false;
    bool antiCollision = false;
    bool singleShot = false;
    bool preload = false;
    bool snr = false;
    bool bcc = false;
    bool reportMode = false;
    bool fsf = false;
    bool mod100Percent = false;
    bool blockSize8 = false;
};

// Which controls the device rules show and enable.
struct ReaderSettingsVisibility
{
    bool longRangeFrame = false;
    bool tagsFrame = true;
    bool snrEnabled = true;
    bool fsfShown = false;
    bool antiCollisionEnabled = true;
    bool lfCaptions = false;
    bool afiShown = true;
    bool blockSizeShown = true;
    bool reverseDataBytesShown = true;
    bool mod100PercentShown = false;
    bool bccShown = false;
    std::array<bool, 8> tagShown{};
    std::array<bool, 8> tagEnabled{};
    std::array<QString, 8> tagCaption;
    std::array<QString, 8> tagToolTip;
    // The mode-dependent block controls.
    bool writeBlocksShown = true;
    bool blockControlsShown = true;
    bool blockControlsEnabled = true;
    bool progDataEnabled = false;
};

// The outcome of the consistency checks: red controls and the message.
struct ReaderSettingsCheck
{
    QString message;
    bool triggerFrameRed = false;
    bool antiCollisionRed = false;
    bool singleShotRed = false;
    bool preloadRed = false;
    std::array<bool, 8> tagRed{};
};

// The reader settings window without its widgets: shows the register in the
// controls, packs them back step by step (each step changes only its own
// bits), applies the device rules and runs the checks.
class ReaderSettingsModel
{
public:
    // The device-type groups the rules tell apart.
    static constexpr qint32 LongRangeType = 0x2026;
    static constexpr qint32 LfType = 0x2036;
    static constexpr qint32 Type203C = 0x203C;
    static constexpr qint32 Type202D = 0x202D;
    static constexpr int PowerOffset = 2;
    static constexpr int DefaultPower = 16; // 4.00 W
    static constexpr int MaxStartBlock = 126;
    static constexpr quint8 SerialNumberMarker = 0x40;
    static bool isHfGroup(qint32 deviceType);

    static QStringList afiEntries();
    static QStringList goodReadEntries();
    static QStringList triggerEntries();
    static QStringList modeEntries();
    static QStringList addressEntries(int which);
    static QStringList powerEntries();
    static QStringList tagsInFieldEntries();
    static QStringList countEntries(int count);

    ReaderSettingsControls &controls() { return m_controls; }
    const ReaderSettingsControls &controls() const { return m_controls; }

    // register -> controls
    void show(const ConfigurationRegister &reg);
    // controls -> register
    void pack(ConfigurationRegister &reg, qint32 deviceType) const;
    // The device rules; may tick or untick controls the reader forces.
    ReaderSettingsVisibility applyDeviceRules(qint32 deviceType, qint32 firmwareVersion,
                                              bool busMode, bool showMiscTagsButton);
    ReaderSettingsCheck check(qint32 deviceType) const;

    // Selecting a block size refills both count lists.
    void setBlockSize8(bool on);
    static int fillCountList(int selected, int count);
    // The leading number of a time box, rounded halves to even, low 16 bits.
    static quint16 timeValue(const QString &text);

private:
    ReaderSettingsControls m_controls;
};
