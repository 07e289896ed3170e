#pragma once

#include "DataWindowModel.h"
#include "MonitorBuffer.h"
#include "MonitorOutput.h"
#include "MonitorSettings.h"
#include "SerialNumberOutput.h"
#include "SoundEvents.h"
#include "StatusLine.h"
#include "modBigCounter.h"

class CIniFile;
class CSender;

// The views' program-wide objects without their windows: the monitor text
// and its writers, the status line, the data window's list with the read
// counter, the serial-number output and the sound events. The application
// owns one; the windows show it; tests build fresh ones.
class TavroViews
{
public:
    TavroViews(CIniFile &ini, CSender &broadcaster, const QString &programDir);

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
