#pragma once

#include "ConfigFile.h"
#include "ConfigurationRegister.h"
#include "ReaderConfigWindow.h"
#include "ReaderSettingsModel.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <functional>

class CIniFile;
class CommandSender;
class ReaderCommands;
class ReaderSettingsView;

// The HF/LF reader configuration as the program holds it: the one register,
// the settings window's state, and the commands GET, SET, RESET, load and
// save. The configuration and version replies reach it as their
// ReaderConfigWindow; the window (when there is one) only mirrors its state.
class ReaderConfiguration : public ReaderConfigWindow
{
public:
    static constexpr char Caption[] = "reader configuration";

    struct Services
    {
        CommandSender *sender = nullptr;
        ReaderCommands *commands = nullptr;
        CIniFile *ini = nullptr;
        ReaderSettingsView *view = nullptr;
    };

    void setServices(const Services &services) { m_services = services; }
    void setView(ReaderSettingsView *view) { m_services.view = view; }
    ReaderSettingsView *view() const { return m_services.view; }
    // Builds the window (which then sets itself as the view) when it is to
    // be shown before it exists; without a window nothing needs mirroring,
    // as a window built later shows the state it finds.
    void setViewMaker(std::function<void()> makeView) { m_makeView = std::move(makeView); }

    ConfigurationRegister &configurationRegister() { return m_register; }
    const ConfigurationRegister &configurationRegister() const { return m_register; }
    ReaderSettingsModel &model() { return m_model; }
    const ReaderSettingsVisibility &visibility() const { return m_visibility; }
    const ReaderSettingsCheck &checkResult() const { return m_check; }
    bool modified() const { return m_modified; }
    QString caption() const;
    // [Options] "ShowMiscTagsButton", the one stored value the rules and the
    // Options popup's tick read.
    bool miscTagsButton() const;
    // "Allow "other tags" Button": inverts the setting, stores it in [Options]
    // "ShowMiscTagsButton" (-1 or 0) and applies the tag captions again.
    void toggleMiscTagsButton();
    // The window's pin box: while it is ticked GET leaves the window open
    // (the reply shows it again either way).
    void setPinned(bool on) { m_pinned = on; }
    bool pinned() const { return m_pinned; }

    // Configuration replies: fill the register, show it, bring the window up.
    // The bus data begin with register byte 0, the text after the area field.
    void showFromBytes(QByteArrayView data);
    void showFromHexText(QStringView text);
    void unloadWindow();

    // register -> controls, clearing the modified mark.
    void showKonfigurationsRegister();
    // The device rules and the checks; markModified as for an operator edit.
    void anzeigeFilter(bool markModified);
    // The window came to the front: the device rules and the checks run as
    // while loading, so an activation never sets the modified mark.
    void activated();
    // An operator edit of a control that runs the checks.
    void checkSettings(bool markModified);
    void makeInvalid();

    // ---- What the replies ask (ReaderConfigWindow) ------------------------
    bool configSnrOption() const override { return m_register.snr(); }
    void showReaderSettingsWindow() override;
    void readerSettingsShowFilter(bool markModified) override { anzeigeFilter(markModified); }
    void readerSettingsMakeInvalid() override { makeInvalid(); }
    void showReaderConfigFromBytes(const QByteArray &data) override { showFromBytes(data); }
    void showReaderConfigFromHexText(const QString &text) override { showFromHexText(text); }
    void unloadReaderSettings() override { unloadWindow(); }

    // GET: hide the window (unless pinned) and ask the reader for its
    // configuration.
    void requestConfiguration();
    // SET: pack the controls into the register and send it.
    void setConfiguration();
    // RESET after the operator confirmed it.
    void resetToFactorySettings();
    // Save: empty on success, else the error box text.
    QString saveFile(const QString &path);
    // Load, then show whatever the register holds; the text for a box on
    // failure.
    ConfigFile::LoadResult loadFile(const QString &path, QString *errorText = nullptr);
    // The name a save dialog's answer is stored under: ".cfg" added when the
    // name has no extension and does not end in a point.
    static QString saveFileName(const QString &chosen);

    bool shortConfiguration() const;

private:
    qint32 deviceType() const;
    qint32 firmwareVersion() const;
    bool busMode() const;
    void refresh();
    // Brings the window up, built first when there is none yet.
    void showView();

    Services m_services;
    std::function<void()> m_makeView;
    ConfigurationRegister m_register;
    ReaderSettingsModel m_model;
    ReaderSettingsVisibility m_visibility;
    ReaderSettingsCheck m_check;
    bool m_modified = false;
    bool m_loading = false;
    bool m_showMiscTagsButton = false;
    bool m_pinned = false;
};
