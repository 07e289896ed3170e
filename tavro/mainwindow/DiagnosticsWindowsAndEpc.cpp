/*
 * Hands the diagnostics calls on to the DiagnosticsWindows object given to setDiagnostics. The
 * pointer starts null and is read at each call, so the object can be attached or taken away
 * between calls. While it is null, the queries say false and the other calls do nothing.
 */
#include "DiagnosticsWindowsAndEpc.h"

#include "DiagnosticsWindows.h"

bool DiagnosticsWindowsAndEpc::readerTestOpen() const
{
    return m_diagnostics && m_diagnostics->readerTestOpen();
}

void DiagnosticsWindowsAndEpc::readerTestFinished()
{
    if (m_diagnostics)
        m_diagnostics->readerTestFinished();
}

void DiagnosticsWindowsAndEpc::readerTestAddZubMessung()
{
    if (m_diagnostics)
        m_diagnostics->readerTestAddZubMessung();
}

bool DiagnosticsWindowsAndEpc::hfDiagnosisOpen() const
{
    return m_diagnostics && m_diagnostics->hfDiagnosisOpen();
}

void DiagnosticsWindowsAndEpc::hfDiagnosisMeasurement(const QByteArray &data)
{
    if (m_diagnostics)
        m_diagnostics->hfDiagnosisMeasurement(data);
}

bool DiagnosticsWindowsAndEpc::sweepTestRunning() const
{
    return m_diagnostics && m_diagnostics->sweepTestRunning();
}

void DiagnosticsWindowsAndEpc::sweepTestNewRead()
{
    // Only the name changes on the way: sweepTestNewRead arrives as sweepNewRead, with the same
    // lack of arguments and result.
    if (m_diagnostics)
        m_diagnostics->sweepNewRead();
}

void DiagnosticsWindowsAndEpc::sweepNewSweap(int transmitPower)
{
    if (m_diagnostics)
        m_diagnostics->sweepNewSweap(transmitPower);
}

void DiagnosticsWindowsAndEpc::sweepStopTest(bool manualStop)
{
    if (m_diagnostics)
        m_diagnostics->sweepStopTest(manualStop);
}

bool DiagnosticsWindowsAndEpc::tagFinderRunning() const
{
    return m_diagnostics && m_diagnostics->tagFinderRunning();
}

void DiagnosticsWindowsAndEpc::tagFinderPowerOff(int transmitPower)
{
    if (m_diagnostics)
        m_diagnostics->tagFinderPowerOff(transmitPower);
}

void DiagnosticsWindowsAndEpc::tagFinderPowerStep(int transmitPower)
{
    if (m_diagnostics)
        m_diagnostics->tagFinderPowerStep(transmitPower);
}

void DiagnosticsWindowsAndEpc::start()
{
    // start returns nothing, so the request is lost without a sign when no windows object is set.
    if (m_diagnostics)
        m_diagnostics->startReaderTest();
}
