/*
 * Returns a fixed list of descriptions and commands, one for bus mode and one for the other mode.
 * The list is built anew at each call, so a caller may change its copy.
 */
#include "ButtonPresets.h"

QList<ButtonPreset> buttonPresets(bool busMode)
{
    // These commands share the start FD3F11, followed by two hex digits for the command itself:
    // CMD_Config has 09, the number StelvaneRun uses as configurationCommand. Text after those
    // digits is a placeholder.
    if (busMode)
        return {
            {QStringLiteral("CMD_Reset"), QStringLiteral("FD3F1101")},
            {QStringLiteral("CMD_Version"), QStringLiteral("FD3F1102")},
            {QStringLiteral("CMD_GetActive"), QStringLiteral("FD3F1103")},
            {QStringLiteral("CMD_SetAdr"), QStringLiteral("FD3F1104...")},
            {QStringLiteral("CMD_Config"), QStringLiteral("FD3F1109....")},
            {QStringLiteral("CMD_Mode"), QStringLiteral("FD3F110A...")},
            {QStringLiteral("CMD_Polling"), QStringLiteral("FD3F110B")},
            {QStringLiteral("CMD_GetStatus"), QStringLiteral("FD3F110D")},
            {QStringLiteral("CMD_ResetStatus"), QStringLiteral("FD3F110E")},
            {QStringLiteral("CMD_SetOutputs"), QStringLiteral("FD3F110F{tim}{os}")},
        };
    // Outside bus mode the commands are short ASCII texts without placeholders, complete as they
    // stand.
    return {
        {QStringLiteral("soft trigger ON"), QStringLiteral("+")},
        {QStringLiteral("soft trigger OFF"), QStringLiteral("-")},
        {QStringLiteral("inventory"), QStringLiteral("I")},
        {QStringLiteral("version request"), QStringLiteral("V")},
        {QStringLiteral("configuration request"), QStringLiteral("GFF00")},
        {QStringLiteral("output ON"), QStringLiteral("A0FF")},
        {QStringLiteral("output OFF"), QStringLiteral("A000")},
        {QStringLiteral("RF ON"), QStringLiteral("F1")},
        {QStringLiteral("RF OFF"), QStringLiteral("F2")},
        {QStringLiteral("RF reset"), QStringLiteral("F3")},
        {QStringLiteral("diagnostics request"), QStringLiteral("D")},
    };
}
