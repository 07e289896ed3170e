/*
 * Sends a reader text to whichever outputs are set: the label, a sound, the monitor and a message
 * box. showError and showSuccess run showAck first and add the box last, so text, sound and bold
 * style are already in place when it opens. Each service may be unset and is then skipped.
 */
#include "StatusLine.h"

#include "MonitorOutput.h"
#include "SoundEvents.h"

StatusLine::StatusLine(Settings &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
    m_timer1.setInterval(HighlightMs);
    connect(&m_timer1, &QTimer::timeout, this, &StatusLine::timer1Tick);
}

void StatusLine::timer1Tick()
{
    m_timer1.stop();
    setAckHighlight(false);
}

void StatusLine::showAck(const QString &text, int sound)
{
    m_text = text;
    if (m_services.view)
        m_services.view->setStatusText(text);
    // A text that follows within the two seconds restarts the full time. An empty text ends the
    // bold style and gives no sound or monitor line.
    m_timer1.stop();
    if (text.isEmpty()) {
        setAckHighlight(false);
        return;
    }
    if (sound != NoSound && m_services.sounds)
        m_services.sounds->playEventSound(sound);
    setAckHighlight(true);
    m_timer1.start();
    if (m_services.monitor)
        m_services.monitor->monitorAppendStatus(text, MonitorOutput::StatusColour);
}

void StatusLine::showError(const QString &text, int sound)
{
    showAck(text, sound);
    const bool scanning = m_services.detectionRunning && m_services.detectionRunning();
    if (m_settings.showErrorBox && !scanning && !text.isEmpty())
        box(text, IconError);
}

void StatusLine::showSuccess(const QString &text, int sound)
{
    showAck(text, sound);
    if (m_settings.showSuccessBox && !text.isEmpty())
        box(text, IconSuccess);
}

void StatusLine::setAckHighlight(bool on)
{
    m_highlight = on;
    if (m_services.view)
        m_services.view->setStatusHighlight(on);
}

// Pair each true with one false: a second true would save the cleared flags. Settings changed in
// between are lost on restore.
void StatusLine::suppressMessageBoxes(bool suppress)
{
    if (suppress) {
        m_saved = m_settings;
        m_settings.showErrorBox = false;
        m_settings.showSuccessBox = false;
    } else {
        m_settings = m_saved;
    }
}

void StatusLine::box(const QString &text, int icon)
{
    if (m_services.closeBusyDialog)
        m_services.closeBusyDialog();
    if (m_services.showBox)
        m_services.showBox(text, icon);
}
