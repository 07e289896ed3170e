#pragma once

#include "CCommandLineParser.h"

// The program's start options, filled once at start-up from the presets, the
// option file and the command line, later changed only by menu commands and
// the firmware update's baud-rate switch. The application owns the one
// instance. The three process-wide options of the design (g_bIgnoreSerial,
// g_nPortDelay, g_bAutoIncrement) are members here too.
class CAppCommandLineInfo : public CCommandLineParser
{
public:
    static constexpr quint32 MinBaudRate = 300;
    static constexpr quint32 MaxBaudRate = 921600;
    static constexpr quint32 FlagUpdateBaud = 115200; // -SB given as a flag
    static constexpr quint32 DefaultPortDelayMs = 25;
    static constexpr quint32 PortDelayLimitMs = 1000; // -delay values from here on are ignored
    static constexpr quint32 MaxComPortNumber = 128;
    static constexpr quint32 MaxBusAddress = 0xFF;

    static QString defaultLogFile();

    QString GetHelpText() const override;
    bool ParseAppOption() override;
    void ParsePortOption(const QString &value);

    QString m_strPort = QStringLiteral("COM1");
    // The -c text when it names no connection (no COM port, no valid host and
    // port, ...), or the stored port the start falls back to when that names
    // none: the start names it in a box and opens nothing for it.
    QString m_refusedPort;
    quint32 m_nBaudRate = 115200;
    QString m_strLogFile;
    bool m_bExtendedBaud = false;
    quint32 m_nUpdateBaud = 0;
    bool m_bCompilerSet = false;
    QString m_strCompiler;
    bool m_bAutoStart = false;
    bool m_bHideTree = false;
    bool m_bHoldOpen = false;
    quint8 m_nBusAddress = 0;
    bool m_bZuxMode = false;
    bool m_bRewriteSame = false;
    bool m_bBatchMode = false;
    QString m_strServiceSelector;
    QString m_strServicePassword;

    bool m_bIgnoreSerial = false;              // g_bIgnoreSerial, -SN
    quint32 m_nPortDelay = DefaultPortDelayMs; // g_nPortDelay, -delay
    bool m_bAutoIncrement = false;             // g_bAutoIncrement, -autoinc
};
