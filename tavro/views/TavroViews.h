#pragma once

#include "DataWindowModel.h"
#include "MonitorBuffer.h"
#include "MonitorOutput.h"
#include "MonitorSettings.h"
#include "ReplyDataWindow.h"
#include "SerialNumberOutput.h"
#include "SoundEvents.h"
#include "StatusLine.h"
#include "modBigCounter.h"

class CIniFile;
class CSender;

// The views' program-wide objects without their windows: the monitor text
// and its writers, the status line, the data window's list with the read
// counter, the serial-number output and the sound events. The application
// owns one; the windows show it; tests build fresh ones. The reply
// handlers put their lines, serial numbers and sounds here (ReplyDataWindow).
class TavroViews : public ReplyDataWindow
{
public:
    TavroViews(CIniFile &ini, CSender &broadcaster, const QString &programDir);
    TavroViews(const TavroViews &) = delete;
    TavroViews &operator=(const TavroViews &) = delete;

    // ReplyDataWindow
    void dataToList(const QString &line) override { serialOutput.dataToList(line); }
    void dataAddItem(const QString &line) override { data.addItem(line, 0); }
    void showSerialNumber(int tagType, const QString &serialHex, const QString &suffix) override
    {
        serialOutput.showSerialNumber(tagType, serialHex, suffix);
    }
    void addSerialNumber(const QString &serialHex, int tagType) override
    {
        serialOutput.addSerialNumber(serialHex, tagType);
    }
    int uidPrefixToFamily(const QString &prefix) const override
    {
        return SerialNumberOutput::uidPrefixToFamily(prefix);
    }
    void playEventSound(int event) override { sounds.playEventSound(event); }

    MonitorSettings monitorSettings;
    MonitorBuffer monitorBuffer;
    MonitorOutput monitor{monitorBuffer, monitorSettings};

    SoundEvents sounds;

    StatusLine::Settings statusSettings;
    StatusLine statusLine{statusSettings};

    DataWindowSettings dataSettings;
    modBigCounter bigCounter;
    DataWindowModel data{dataSettings, bigCounter};

    SerialNumberOutput::Settings serialSettings;
    SerialNumberOutput serialOutput{data, bigCounter, sounds, serialSettings};
};
