#pragma once

#include <QString>
#include <QtGlobal>

// What an access level enables in the UHF reader configuration window's
// advanced area. A frame's flag governs its children's input; a child's own
// flag only counts inside an enabled frame.
struct ZubAccessEnabling
{
    bool ledFrame = false;          // the LED boxes and their labels
    bool synthFrame = false;        // "synth settings"
    bool synthChildren = false;     // the synthesizer numbers and "options"
    bool channelSelect = false;     // "channel select" and its label
    bool synthOptionsFrame = false; // "options": CS, LDS, SW, FC, off time
    bool regulationFrame = false;   // the regulation buttons' own frame
    bool powerTabShown = false;     // "Edit Power Settings..."

    // What the operator can change, frames included.
    bool canChangeLeds() const { return ledFrame; }
    bool canChangeChannelSelect() const { return synthFrame && channelSelect; }
    bool canChangeSynthNumbers() const { return synthFrame && synthChildren; }
    bool canChangeRegulation() const
    {
        return synthFrame && synthChildren && synthOptionsFrame && regulationFrame;
    }
};

// The access levels of the advanced area and the login that grants them.
// Level 0 is everybody's; 5 and 7 need a login with the user name of the
// level and the password whose digest is a setting ([AdvancedLogin]
// "PasswordDigest": the SHA-256 of the lower-cased password in hexadecimal).
// Without the setting every login gives level 0. The command-line switch
// grants nothing by itself: it makes opening the advanced area ask for the
// login with the level-7 user name filled in, until level 7 is reached.
class ZubAccess
{
public:
    static constexpr int Everybody = 0;
    static constexpr int Service = 5;
    static constexpr int Developer = 7;
    static constexpr char Section[] = "AdvancedLogin";
    static constexpr char DigestKey[] = "PasswordDigest";
    static constexpr char ServiceUser[] = "kerst";
    static constexpr char DeveloperUser[] = "mirsek";
    static constexpr char DeveloperSwitch[] = "-mirsekvoto";

    static ZubAccessEnabling enablingOf(int level);
    // Whether the command line holds the switch (anywhere, case-sensitive).
    static bool hasDeveloperSwitch(const QString &commandLine);
    // The digest the setting holds for a password.
    static QString digestOf(const QString &password);
    // The level a login gives: the user's level when the dialog was left with
    // "Ok" and the password matches the stored digest, else 0.
    static int levelOf(bool ok, const QString &userName, const QString &password,
                       const QString &storedDigest);

    // A fresh window: level 0, the area closed.
    explicit ZubAccess(bool developerSwitch = false)
        : m_switch(developerSwitch)
    {}

    int level() const { return m_level; }
    bool expanded() const { return m_expanded; }
    // The caption of "&Advanced >>": as at load, "<< normal" while open,
    // "&advanced >>" after the first closing.
    QString buttonCaption() const;

    // "&Advanced >>" pressed: whether the login is asked first (only when
    // opening), and the user name it starts with.
    bool loginWanted(bool ctrlHeld) const;
    QString presetUserName() const;
    // The login's outcome replaces the stored level, whatever it was.
    void loginFinished(bool ok, const QString &userName, const QString &password,
                       const QString &storedDigest);
    // Opens or closes the area; on opening the window applies level().
    void toggle();

private:
    bool m_switch;
    int m_level = Everybody;
    bool m_expanded = false;
    bool m_closedOnce = false;
};
