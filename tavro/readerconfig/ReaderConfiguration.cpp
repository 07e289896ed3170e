/*
 * Carries a configuration between replies, files and commands on one side and the settings
 * controls on the other, with m_register as the link. A reply or a loaded file goes into the
 * register, then showKonfigurationsRegister copies it into m_model, applies the device rules, runs
 * the checks and refreshes the view. In the other direction setConfiguration packs the controls
 * into the register before sending it. Sender, commands, ini file and view are optional pointers
 * tested before use, so the state is kept up even with no window.
 */
#include "ReaderConfiguration.h"

#include "CIniFile.h"
#include "CommandSender.h"
#include "ConfigSender.h"
#include "ReaderCommands.h"
#include "ReaderSettingsView.h"
#include "ReaderState.h"

#include <QFileInfo>

QString ReaderConfiguration::caption() const
{
    return (m_modified ? QStringLiteral("*") : QString()) + QLatin1String(Caption);
}

qint32 ReaderConfiguration::deviceType() const
{
    return m_services.sender ? m_services.sender->state().identity.deviceType : 0;
}

qint32 ReaderConfiguration::firmwareVersion() const
{
    return m_services.sender ? m_services.sender->state().identity.firmwareVersion : 0;
}

// Without a sender the bus counts as on, which makes applyDeviceRules hide the BCC control.
bool ReaderConfiguration::busMode() const
{
    return m_services.sender ? m_services.sender->state().busMode : true;
}

bool ReaderConfiguration::shortConfiguration() const
{
    return m_services.ini &&
           m_services.ini->GetNumber(QStringLiteral("options"),
                                     QStringLiteral("ShortConfiguration"), 0) != 0;
}

// m_showMiscTagsButton is the default when the ini file lacks the key, and the whole answer when
// there is no ini file.
bool ReaderConfiguration::miscTagsButton() const
{
    // [Options] ShowMiscTagsButton, read as the rules apply so a changed
    // setting shows without a restart.
    if (m_services.ini)
        return m_services.ini->GetNumber(QStringLiteral("Options"),
                                         QStringLiteral("ShowMiscTagsButton"),
                                         m_showMiscTagsButton ? -1 : 0) != 0;
    return m_showMiscTagsButton;
}

void ReaderConfiguration::toggleMiscTagsButton()
{
    m_showMiscTagsButton = !miscTagsButton();
    if (m_services.ini)
        m_services.ini->WriteNumber(QStringLiteral("Options"), QStringLiteral("ShowMiscTagsButton"),
                                    m_showMiscTagsButton ? -1 : 0);
    m_visibility =
        m_model.applyDeviceRules(deviceType(), firmwareVersion(), busMode(), m_showMiscTagsButton);
    refresh();
}

void ReaderConfiguration::refresh()
{
    if (m_services.view)
        m_services.view->refresh();
}

void ReaderConfiguration::showFromBytes(QByteArrayView data)
{
    // The bus reply dispatcher has already taken off the area byte.
    m_register.configFromBytes(data);
    showKonfigurationsRegister();
    showView();
}

void ReaderConfiguration::showFromHexText(QStringView text)
{
    m_register.configFromHexText(text, false);
    showKonfigurationsRegister();
    showView();
}

void ReaderConfiguration::showView()
{
    // The maker is expected to call setView, so the pointer is tested again below rather than
    // assumed.
    if (!m_services.view && m_makeView)
        m_makeView();
    if (m_services.view)
        m_services.view->showAndRaise();
}

void ReaderConfiguration::unloadWindow()
{
    if (m_services.view)
        m_services.view->unload();
}

void ReaderConfiguration::showReaderSettingsWindow()
{
    showView();
}

void ReaderConfiguration::showKonfigurationsRegister()
{
    m_loading = true;
    m_model.show(m_register);
    // The order counts: the rules may tick or untick controls that show has just filled, and check
    // must see the result.
    m_visibility =
        m_model.applyDeviceRules(deviceType(), firmwareVersion(), busMode(), miscTagsButton());
    m_check = m_model.check(deviceType());
    m_modified = false;
    m_loading = false;
    refresh();
}

void ReaderConfiguration::anzeigeFilter(bool markModified)
{
    // A minimised window is left as it is; its activation runs the rules.
    if (m_services.view && m_services.view->minimized())
        return;
    m_visibility =
        m_model.applyDeviceRules(deviceType(), firmwareVersion(), busMode(), miscTagsButton());
    checkSettings(markModified);
}

void ReaderConfiguration::activated()
{
    // While m_loading is set, checkSettings ignores the true passed on here, so the modified mark
    // stays as it was.
    m_loading = true;
    anzeigeFilter(true);
    m_loading = false;
}

void ReaderConfiguration::checkSettings(bool markModified)
{
    m_check = m_model.check(deviceType());
    // The mode decides which block controls show.
    const auto rules =
        m_model.applyDeviceRules(deviceType(), firmwareVersion(), busMode(), miscTagsButton());
    m_visibility = rules;
    if (markModified && !m_loading)
        m_modified = true;
    refresh();
}

void ReaderConfiguration::makeInvalid()
{
    m_modified = true;
    refresh();
}

void ReaderConfiguration::requestConfiguration()
{
    // The reply comes in through showFromBytes or showFromHexText, and showView then brings the
    // window back.
    if (m_services.view && !m_pinned)
        m_services.view->hideWindow();
    if (m_services.commands)
        m_services.commands->readConfiguration();
}

void ReaderConfiguration::setConfiguration()
{
    // Packing changes m_register itself, even when there is no sender; the modified mark is left
    // as it is.
    m_model.pack(m_register, deviceType());
    if (m_services.sender)
        ConfigSender::sendConfiguration(*m_services.sender, m_register, deviceType(),
                                        shortConfiguration());
}

void ReaderConfiguration::resetToFactorySettings()
{
    if (m_services.commands)
        m_services.commands->resetToFactorySettings();
    checkSettings(true);
}

QString ReaderConfiguration::saveFile(const QString &path)
{
    return ConfigFile::save(path, m_register);
}

ConfigFile::LoadResult ReaderConfiguration::loadFile(const QString &path, QString *errorText)
{
    const auto result = ConfigFile::load(path, m_register, errorText);
    // Runs whatever the result, so the controls match the register even after a failed load, and
    // the modified mark is cleared.
    showKonfigurationsRegister();
    return result;
}

QString ReaderConfiguration::saveFileName(const QString &chosen)
{
    // "hf" becomes "hf.cfg", while "hf.txt", "hf." and an empty answer come back unchanged.
    if (chosen.isEmpty() || chosen.endsWith(QLatin1Char('.')) ||
        !QFileInfo(chosen).suffix().isEmpty())
        return chosen;
    return chosen + QStringLiteral(".cfg");
}
