/*
 * Forwards questions and notices about the reader test, the HF diagnosis, the power sweep and the
 * tag finder to the object behind m_diagnostics. That pointer may be null, and each method checks
 * it. The questions then answer false and the notices are dropped, so callers need no check of
 * their own.
 */
#include "DiagnosticsLaterWindows.h"

#include "DiagnosticsWindows.h"

bool DiagnosticsLaterWindows::readerTestOpen() const
{
    // The pointer is tested first and && stops there when it is null, so false stands both for no
    // windows object and for no open test.
    return m_diagnostics && m_diagnostics->readerTestOpen();
}

void DiagnosticsLaterWindows::readerTestFinished()
{
    if (m_diagnostics)
        m_diagnostics->readerTestFinished();
}

void DiagnosticsLaterWindows::readerTestAddZubMessung()
{
    if (m_diagnostics)
        m_diagnostics->readerTestAddZubMessung();
}

bool DiagnosticsLaterWindows::hfDiagnosisOpen() const
{
    return m_diagnostics && m_diagnostics->hfDiagnosisOpen();
}

void DiagnosticsLaterWindows::hfDiagnosisMeasurement(const QByteArray &data)
{
    if (m_diagnostics)
        m_diagnostics->hfDiagnosisMeasurement(data);
}

bool DiagnosticsLaterWindows::sweepTestRunning() const
{
    return m_diagnostics && m_diagnostics->sweepTestRunning();
}

void DiagnosticsLaterWindows::sweepTestNewRead()
{
    if (m_diagnostics)
        m_diagnostics->sweepNewRead();
}

void DiagnosticsLaterWindows::sweepNewSweap(int transmitPower)
{
    if (m_diagnostics)
        m_diagnostics->sweepNewSweap(transmitPower);
}

void DiagnosticsLaterWindows::sweepStopTest(bool manualStop)
{
    if (m_diagnostics)
        m_diagnostics->sweepStopTest(manualStop);
}

bool DiagnosticsLaterWindows::tagFinderRunning() const
{
    return m_diagnostics && m_diagnostics->tagFinderRunning();
}

void DiagnosticsLaterWindows::tagFinderPowerOff(int transmitPower)
{
    if (m_diagnostics)
        m_diagnostics->tagFinderPowerOff(transmitPower);
}

void DiagnosticsLaterWindows::tagFinderPowerStep(int transmitPower)
{
    if (m_diagnostics)
        m_diagnostics->tagFinderPowerStep(transmitPower);
}

void DiagnosticsLaterWindows::start()
{
    // Without the windows object nothing starts, and the caller gets no sign of it.
    if (m_diagnostics)
        m_diagnostics->startReaderTest();
}
