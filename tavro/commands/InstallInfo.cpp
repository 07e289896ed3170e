/*
 * Builds the component list from the inputs and a version lookup the caller supplies, and joins a
 * list of lines with the settings text into one clipboard string. The two halves meet only in the
 * caller, which passes the line texts on to copyInstallInfo. That function runs the settings
 * through maskSecrets itself, so a caller hands over the raw text. No state is kept between calls.
 */
#include "InstallInfo.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

namespace InstallInfo {

QStringList componentFiles()
{
    return {QStringLiteral("libQt6Core.so.6"), QStringLiteral("libQt6Gui.so.6"),
            QStringLiteral("libQt6Widgets.so.6"), QStringLiteral("drivers\\usbmerzo.sys"),
            QStringLiteral("drivers\\V7wUSB.sys")};
}

QString usbLibraryName()
{
    return QStringLiteral("V7WLib.dll");
}

// A full list includes the USB library line even when the USB menu is disabled, and the component
// files follow it.
QList<Line> showInstallInfos(const Inputs &in, const VersionOf &versionOf)
{
    QList<Line> lines;
    const QChar tab = u'\t';
    if (in.stelvaneAvailable) {
        const QFileInfo file(in.stelvanePath);
        lines.append({QStringLiteral("Stelvane") + tab + versionOf(in.stelvanePath) +
                          QStringLiteral(" (") +
                          file.lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) +
                          u',' + QString::number(file.size()) + u')',
                      StelvaneItemData});
    }
    if (in.usbMenuEnabled || in.full)
        lines.append({usbLibraryName() + tab + versionOf(usbLibraryName()) + QStringLiteral(" (") +
                          in.usbLibraryVersion + u')',
                      0});
    if (in.full)
        for (const QString &name : componentFiles())
            lines.append({name + tab + versionOf(name), 0});
    return lines;
}

// Tracks the current section while copying. For example, "PassWord = a=b" under [KillTag] comes
// out as "PassWord =********": the cut is at the first "=", so a value that contains "=" is masked
// whole.
QString maskSecrets(const QString &settingsText)
{
    // Line by line, keeping each line's own ending.
    static const QRegularExpression lineRe(QStringLiteral("([^\\r\\n]*)(\\r\\n|\\r|\\n|$)"));
    QString out;
    out.reserve(settingsText.size());
    bool inKillTag = false;
    qsizetype pos = 0;
    while (pos < settingsText.size()) {
        const QRegularExpressionMatch m = lineRe.match(settingsText, pos);
        QString line = m.captured(1);
        const QString ending = m.captured(2);
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(u'[')) {
            const qsizetype close = trimmed.indexOf(u']');
            // A header without "]" is taken to the end of the line, so "[KillTag" still opens the
            // section.
            const QString section = trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
            inKillTag = section.compare(QStringLiteral("KillTag"), Qt::CaseInsensitive) == 0;
        } else if (inKillTag && !trimmed.startsWith(u';')) {
            const qsizetype eq = line.indexOf(u'=');
            if (eq >= 0 && line.left(eq).trimmed().compare(QStringLiteral("PassWord"),
                                                           Qt::CaseInsensitive) == 0)
                line = line.left(eq + 1) + QLatin1String(MaskedValue);
        }
        out += line + ending;
        const qsizetype next = m.capturedEnd(0);
        // An empty match would leave the position unchanged and the loop would never end.
        if (next <= pos)
            break;
        pos = next;
    }
    return out;
}

QString copyInstallInfo(const QString &programFile, const QString &versionText,
                        const QString &programDir, const QStringList &lines,
                        const QString &settingsPath, const QString &settingsText)
{
    const QString crlf = QStringLiteral("\r\n");
    QString dir = programDir;
    // The size test keeps a lone "/" as the root folder, while "/opt/x/" becomes "/opt/x".
    while (dir.size() > 1 && (dir.endsWith(u'/') || dir.endsWith(u'\\')))
        dir.chop(1);
    QString text = programFile + u'\t' + versionText + u'\t' + dir + crlf;
    for (const QString &line : lines)
        text += line + crlf;
    text += crlf + settingsPath + crlf;
    text += maskSecrets(settingsText);
    return text;
}

} // namespace InstallInfo
