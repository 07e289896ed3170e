#pragma once

// The diagnostics windows behind the status replies for the fuzz targets:
// every window open or running as the input's option bits say.

#include "LongRangeStatusRecord.h"
#include "StatusReplyHost.h"

#include <QString>

#include <cstdlib>

class StatusFuzzHost : public StatusReplyHost
{
public:
    explicit StatusFuzzHost(unsigned options)
        : m_options(options)
    {}

    bool readerStatusWindowOption() const override { return m_options & 1; }
    bool noiseMonitorOpen() const override { return m_options & 2; }
    void showDiagnosticsOrvik(const LongRangeStatusRecord &) override {}
    void showDiagnosticsMox(const LongRangeStatusRecord &) override {}
    void showDiagnosticsJom() override {}
    void showDiagnosticsKiv(const QByteArray &) override {}
    void setNoiseDiagString(const QString &text) override
    {
        // The diagnostic text always begins with the separator.
        if (!text.startsWith(QLatin1Char(',')))
            std::abort();
    }
    void showNoiseLevel(bool) override {}
    void parseZubStatus(const QByteArray &) override {}
    ModuleRegisters moduleRegisters(const QByteArray &data) override
    {
        return {data.isEmpty() ? 0 : quint8(data.at(0)), int(data.size())};
    }

private:
    unsigned m_options;
};
