#pragma once

#include <QString>
#include <QtGlobal>

#include <array>

class CHob;

// The concentrator settings window without its widgets: what its controls
// show for the concentrator's configuration, what the operator's entries
// become, and the notice for a concentrator this program may not configure.
struct HobSettingsForm
{
    static constexpr int ReadingTimeMax = 65000;
    static constexpr int FilterTimeMax = 60000;
    static constexpr int MaxDigits = 5;
    static constexpr char Caption[] = "Tavro : HOB configuration";

    QString readingTime;
    bool readingTimeEnabled = false;
    QString filterTime;
    bool filterTimeEnabled = false;
    std::array<bool, 4> activeReaders{};
    bool activeReadersEnabled = false;
    bool resetVisible = false;
    bool setEnabled = false;
    // The not-configurable notice: shown with SET disabled.
    bool noticeShown = false;
    QString notice;

    // The controls for the configuration `hob` holds.
    static HobSettingsForm fill(const CHob &hob);
    // Into `hob`: the reading and filter times in ms and the four switches;
    // the concentrator's firmware gates what is taken. An empty box counts
    // as 0.
    void take(CHob &hob) const;

    // The leading number of a text box (0 for none), held at `maximum`: the
    // text the box shows after a change, or the same text when it stays.
    static QString clampText(const QString &text, int maximum);
    static int leadingNumber(const QString &text);
    // "HOB config scheme : " and the scheme in hexadecimal, then why this
    // program can't change it.
    static QString notConfigurableText(quint32 scheme);
    // The caption, with "*" after the first edit.
    static QString caption(bool modified);
};
