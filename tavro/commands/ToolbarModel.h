#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <span>

class CIniFile;

// The toolbar's commands and the user's choices of [Toolbar] and [Options].
// The command number is the index of toolbarAllowed and of the Buttons
// item mnuButton(n).
class ToolbarModel
{
public:
    static constexpr int Commands = 19;
    // [Toolbar] "align": the edge the toolbar is docked at; any other value
    // docks it at the top.
    enum Align { AlignTop = 1, AlignBottom = 2, AlignLeft = 3, AlignRight = 4 };

    struct Command
    {
        int number;
        const char *key;
        const char *caption;
        const char *toolTip;
        int image;
        // [Toolbar] key of the user's choice and its default; null: the
        // button has no choice (its Buttons item is hidden, caption empty).
        const char *iniKey;
        bool defaultChoice;
        const char *menuCaption;
        // A separator follows the button.
        bool separatorAfter;
    };

    // The buttons in the order they stand on the toolbar; behind them the
    // two caption-less buttons LogoKey and RightDummyKey.
    static std::span<const Command> commands();
    static const Command *byKey(const QString &key);
    static const Command *byNumber(int n);
    static constexpr const char *LogoKey = "toolbarlogo";
    static constexpr const char *RightDummyKey = "dummybuttonrechts";

    // [Options]
    bool showToolbar = true;
    bool showLargeIcons = true;
    // [Toolbar]
    bool captions = true;
    int align = AlignTop;
    // The user's choice per command number (index 0 unused); commands
    // without a choice read true.
    std::array<bool, Commands + 1> choice{};

    ToolbarModel();

    // [Toolbar] in its fixed order; [Options] "ShowToolbar"/"ShowLargeIcons"
    // are the main settings loader's and come in through the fields.
    void loadToolbarSettings(const CIniFile &ini);
    void saveToolbarSettings(CIniFile &ini) const;
    static void writeBool(CIniFile &ini, const QString &section, const QString &key, bool value);

    // The dock edge "align" stands for.
    int dockEdge() const;
};
