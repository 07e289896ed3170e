#pragma once

#include "CZub.h"
#include "UhfConfigReplies.h"
#include "ZubPowerTableView.h"
#include "ZubSettingsView.h"

#include <QByteArrayView>
#include <QtGlobal>

class CParameterFile;
class CommandSender;
struct ReaderIdentity;

// The UHF reader family's configuration as the program holds it: the one
// register image (`zub`), fed by the configuration replies and the version
// handling, sent by SET, shown in the UHF reader configuration window.
class modZub : public UhfConfigReplies
{
public:
    // The parameter files of the UHF reader family.
    static constexpr qint32 ParameterFileType = 0x4142;
    static constexpr char ParameterFileTypeDescription[] =
        "tarnell UHF Reader configuration register";

    modZub(const ReaderIdentity &identity, CommandSender &sender);

    CZub &zub() { return m_zub; }
    const CZub &zub() const { return m_zub; }

    // The window; null for none (the image is then filled and not shown).
    void setView(ZubSettingsView *view) { m_view = view ? view : &m_noView; }
    ZubSettingsView &view() const { return *m_view; }
    const ZubSettingsNoWindow &noWindow() const { return m_noView; }
    // The power presets window; null for none.
    void setPowerView(ZubPowerTableView *view) { m_powerView = view ? view : &m_noPowerView; }
    // The main window unloads the configuration window.
    void unloadView() { m_view->unload(); }

    // The configuration reply (area 2), the data after the area byte: true
    // when it held the whole image of the current layout.
    bool zubConfigReceived(const QByteArray &bytes) override
    {
        return m_zub.bufToKonfigurationsRegister(bytes);
    }
    // After a whole image arrived: the window loads it and comes to the
    // front.
    void showZubSettings() override;
    // A power-table reply: the power presets window shows it.
    void showZubPowerTable(const QByteArray &data) override { m_powerView->showValues(data); }
    // The version handling names the UHF reader it found.
    void setUhfConfigDevice(qint32 deviceType, qint32 firmwareVersion) override;
    bool configurationEnable() const override { return m_zub.configurationEnable(); }
    // SET: bus command 9 with 02 38 and the current image as it stands.
    bool sendZubConfiguration();

    // The shared parameter file writes and expects this family's file type.
    static void initZubParameterFile(CParameterFile &file);

private:
    CZub m_zub;
    CommandSender &m_sender;
    ZubSettingsNoWindow m_noView;
    ZubSettingsView *m_view = &m_noView;
    ZubPowerTableNoWindow m_noPowerView;
    ZubPowerTableView *m_powerView = &m_noPowerView;
};
