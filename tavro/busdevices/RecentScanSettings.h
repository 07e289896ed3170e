#pragma once

#include "MsgBox.h"
#include "ScanSettings.h"

#include <QStandardItemModel>
#include <QStringList>

class CIniFile;

// The recent scan settings of the bus window: the stored lines, newest first
// (at most 101 kept while the program runs), the ten newest in [ScanSettings]
// "Recent1" .. "Recent10", and the captions of the recent menu.
class RecentScanSettings
{
public:
    static constexpr int StoredLines = 10;

    explicit RecentScanSettings(MsgBox::Presenter presenter = MsgBox::Presenter())
        : m_presenter(std::move(presenter))
    {}

    void setPresenter(MsgBox::Presenter presenter) { m_presenter = std::move(presenter); }

    void loadRecentScanSettings(const CIniFile &ini);
    void saveRecentScanSettings(CIniFile &ini) const;
    // Puts the settings at the top of the list (an equal line moves there)
    // and stores the ten newest.
    void rememberScanSettings(const ScanSettings &settings, CIniFile &ini);

    QStringList lines() const;
    // The captions of the recent menu's entries 1 and up, one per line.
    QStringList menuCaptions() const;
    // The settings of menu entry i (1 = newest); all 0 outside the list.
    ScanSettings entry(int i) const;
    // The list box's model (text: the stored line).
    QStandardItemModel &model() { return m_list; }

private:
    MsgBox::Presenter m_presenter;
    QStandardItemModel m_list;
};
