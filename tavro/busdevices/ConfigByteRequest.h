#pragma once

#include <QtGlobal>

// The concentrator's one-byte configuration request as the message numbering
// needs it: sends command 9 [idx, mode] up to `maxCount` times, each try
// waiting up to `timeoutMs` (0: 1000) for a configuration reply whose first
// data byte is `idx`. A second call while one runs answers false at once.
// The reply handler stores what the reply carries; this only says whether it
// came.
class ConfigByteRequest
{
public:
    virtual ~ConfigByteRequest() = default;
    virtual bool requestConfigByte(quint8 idx, quint8 mode, int timeoutMs, int maxCount) = 0;
};
