#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// The About box's list of installed components and the text "&Copy Info"
// puts on the clipboard, headless.
namespace InstallInfo {

// Item data of the Stelvane line (its double-click opens Stelvane's file).
constexpr int StelvaneItemData = 99;

struct Line
{
    QString text;
    int itemData = 0;
};

struct Inputs
{
    bool stelvaneAvailable = false;
    QString stelvanePath;
    bool usbMenuEnabled = false;
    // Shift+Ctrl and a right click on the icon: every component.
    bool full = false;
    QString usbLibraryVersion; // the USB radio library's own version text
};

// The version text of a file ("" when it carries none or is missing).
using VersionOf = std::function<QString(const QString &path)>;

// The component files of the full list, after the USB radio library.
QStringList componentFiles();
// The file name the USB radio library line is labelled with.
QString usbLibraryName();

QList<Line> showInstallInfos(const Inputs &in, const VersionOf &versionOf);

// The settings text with its secrets masked: the kill dialog's password
// ([KillTag] "PassWord") is a secret and never leaves the program in the
// clear.
QString maskSecrets(const QString &settingsText);
inline constexpr const char *MaskedValue = "********";

// The clipboard text: program file, version and folder; each list line;
// the settings file's path and its content (masked), every line ending in
// CR LF as written.
QString copyInstallInfo(const QString &programFile, const QString &versionText,
                        const QString &programDir, const QStringList &lines,
                        const QString &settingsPath, const QString &settingsText);

} // namespace InstallInfo
