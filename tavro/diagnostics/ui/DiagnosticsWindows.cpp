#include "DiagnosticsWindows.h"

#include "CKIV20.h"
#include "LongRangeStatusRecord.h"
#include "ReaderState.h"
#include "WindowKeys.h"
#include "Windows.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTextEdit>

DiagnosticsWindows::DiagnosticsWindows(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{}

DiagnosticsWindows::~DiagnosticsWindows()
{
    unloadAll();
}

qint32 DiagnosticsWindows::deviceType() const
{
    return m_services.identity ? m_services.identity->deviceType : 0;
}

NoiseMonitorModel::Sources DiagnosticsWindows::sources() const
{
    NoiseMonitorModel::Sources s;
    s.deviceType = deviceType();
    s.firmwareVersion = m_services.identity ? m_services.identity->firmwareVersion : 0;
    s.longRange = m_services.longRange;
    s.measurement = &measurement;
    return s;
}

// ---- Reader status window ----------------------------------------------------

void DiagnosticsWindows::showReaderStatusWindow(bool shown)
{
    if (shown && !m_status) {
        frmDiagnostics::Services s;
        s.ini = m_services.ini;
        s.broadcaster = m_services.broadcaster;
        s.requestFreeChannels = m_services.requestFreeChannels;
        s.shortcutKey = m_services.shortcutKey;
        s.commandKey = m_services.commandKey;
        m_status = new frmDiagnostics(std::move(s));
        if (m_services.mdiArea) {
            QMdiSubWindow *sub = m_services.mdiArea->addSubWindow(
                m_status, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
            sub->setAttribute(Qt::WA_DeleteOnClose, false);
            sub->show();
        } else {
            m_status->show();
        }
    } else if (!shown && m_status) {
        if (m_services.placement)
            m_services.placement->saveWindowPosition(
                m_status, QString::fromLatin1(windowkeys::frmDiagnostics));
        if (auto *sub = qobject_cast<QMdiSubWindow *>(m_status->parentWidget())) {
            m_services.mdiArea->removeSubWindow(sub);
            delete sub;
        } else {
            delete m_status;
        }
    }
}

void DiagnosticsWindows::showDiagnosticsOrvik(const LongRangeStatusRecord &record)
{
    if (m_status)
        m_status->showDiagnosticsOrvik(record, deviceType());
}

void DiagnosticsWindows::showDiagnosticsMox(const LongRangeStatusRecord &record)
{
    if (m_status)
        m_status->showDiagnosticsMox(record, deviceType());
}

void DiagnosticsWindows::showDiagnosticsJom()
{
    if (m_status)
        m_status->showDiagnosticsJom(measurement);
}

void DiagnosticsWindows::showDiagnosticsKiv(const QByteArray &data)
{
    if (!m_status)
        return;
    CKIV20 record;
    record.fillStatusInfos(data);
    m_status->showDiagnosticsKiv(record);
}

void DiagnosticsWindows::showFreeChannels(const QString &text)
{
    if (!m_status)
        return;
    m_status->showFreeChannels(text);
    if (!m_status->FreeChannelsVisible())
        m_status->setFreeChannelsVisible(true);
}

void DiagnosticsWindows::clearStatusWindowText()
{
    if (m_status)
        m_status->text()->clear();
}

void DiagnosticsWindows::clearFreeChannelsLabel()
{
    if (m_status)
        m_status->freeChannelsHeading()->clear();
}

// ---- Noise monitor -------------------------------------------------------------

void DiagnosticsWindows::showNoiseMonitor(bool shown)
{
    if (shown) {
        if (!m_noise) {
            frmNoiseMonitor::Services s;
            s.ini = m_services.ini;
            s.placement = m_services.placement;
            s.noiseTimer = m_services.noiseTimer;
            s.log = m_services.log;
            s.sources = [this] { return sources(); };
            m_noise = new frmNoiseMonitor(std::move(s), m_services.mainWindow);
            connect(m_noise, &frmNoiseMonitor::unloaded, this, [this] {
                m_noiseOpen = false;
                emit noiseMonitorChanged(false);
            });
            m_noiseOpen = true;
            emit noiseMonitorChanged(true);
        }
        m_noise->show();
        m_noise->raise();
        m_noise->activateWindow();
    } else if (m_noise) {
        m_noise->close();
    }
}

void DiagnosticsWindows::setNoiseDiagString(const QString &text)
{
    if (m_noise)
        m_noise->setDiagString(text);
}

void DiagnosticsWindows::showNoiseLevel()
{
    if (m_noise && m_noiseOpen)
        m_noise->ShowNoiseLevel();
}

// ---- Records -------------------------------------------------------------------

void DiagnosticsWindows::parseZubStatus(const QByteArray &data)
{
    measurement.parseZubStatus(data);
}

DiagnosticsWindows::ModuleRegisters DiagnosticsWindows::moduleRegisters(const QByteArray &data)
{
    CKIV20 record;
    record.fillStatusInfos(data);
    return {record.registerRfMode(), record.registerTransmitPower()};
}

// ---- Plot ----------------------------------------------------------------------

void DiagnosticsWindows::showPlot(const QByteArray &data)
{
    if (!m_plot)
        m_plot = new frmPlot(m_services.ini, m_services.placement, m_services.mainWindow);
    m_plot->show();
    m_plot->setPoints(data);
}

void DiagnosticsWindows::unloadAll()
{
    showReaderStatusWindow(false);
    if (m_noise)
        delete m_noise;
    if (m_plot)
        delete m_plot;
}
