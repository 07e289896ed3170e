/*
 * Provides helpers for hexadecimal text and key input, file name checks, recent-entry lists and
 * fonts in the settings file. They keep no state between calls; results come back as values or
 * through the reference or model passed in. Both recent-entry functions take the same path: find
 * the text, remove a row where needed, then insert at row 0.
 */
#include "mox.h"

#include "AnsiCodec.h"
#include "CIniFile.h"
#include "utl.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

#include <cmath>

namespace {

bool hasWildcard(QStringView name)
{
    return name.contains(u'*') || name.contains(u'?');
}

qsizetype findText(const QAbstractItemModel *list, const QString &text)
{
    for (int row = 0; row < list->rowCount(); ++row)
        if (list->data(list->index(row, 0), Qt::DisplayRole).toString() == text)
            return row;
    return -1;
}

void insertAtTop(QAbstractItemModel *list, const QString &text, const QVariant &itemData)
{
    // Without a column, index(0, 0) would be invalid and the text could not be stored.
    if (list->columnCount() == 0) // a model that has never held an entry
        list->insertColumn(0);
    list->insertRow(0);
    const QModelIndex top = list->index(0, 0);
    list->setData(top, text, Qt::DisplayRole);
    // addRecentToCombo passes an invalid variant, so its entries get no item data.
    if (itemData.isValid())
        list->setData(top, itemData, Qt::UserRole);
}

} // namespace

namespace mox {

QString hex2(qint16 value)
{
    // The unsigned cast shows a negative number as its 16 bits, so -2 gives FFFE and no minus
    // sign.
    QString text = QString::number(static_cast<quint16>(value), 16).toUpper();
    if (text.size() < 2)
        text.prepend(u'0');
    return text;
}

QString hexFromBytes(QByteArrayView bytes)
{
    return utl::bytesToHexDelimited(bytes, {});
}

QString hexFromText(QStringView text)
{
    return hexFromBytes(ansi::fromText(text));
}

bool isNotHex(QStringView text)
{
    for (QChar c : text)
        if (c < u'0' || c > u'F')
            return true;
    return false;
}

void hexKeyFilter(qint16 &keyAscii)
{
    if (keyAscii == 8 || keyAscii == 13 || keyAscii == 27 || (keyAscii >= '0' && keyAscii <= '9'))
        return;
    // The cast keeps only the low 8 bits, so the range test below is needed as well: code 321
    // would otherwise pass as 65, "A".
    const QChar upper = ansi::toChar(static_cast<unsigned char>(keyAscii)).toUpper();
    if (keyAscii > 0 && keyAscii < 256 && upper >= u'A' && upper <= u'F')
        keyAscii = static_cast<qint16>(upper.unicode());
    else
        keyAscii = 0;
}

quint8 byteAt(QByteArrayView bytes, qint16 n)
{
    if (n < 1 || n > bytes.size())
        return 0;
    return static_cast<quint8>(bytes[n - 1]);
}

QString fileExtension(QStringView fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot < 0 ? QString() : fileName.sliced(dot + 1).toString();
}

bool fileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    QString p = path;
    p.replace(u'\\', u'/');
    // Without a slash this is -1, and the name is then the whole text.
    const qsizetype slash = p.lastIndexOf(u'/');
    const QString name = p.sliced(slash + 1);
    if (name.isEmpty())
        return false;
    if (hasWildcard(name)) {
        // The slash stays in the folder part, so a pattern in the root folder still searches "/".
        const QDir dir(slash < 0 ? QStringLiteral(".") : p.first(slash + 1));
        // entryList leaves out hidden files unless asked for them, which agrees with the isHidden
        // test below.
        return !dir.entryList({name}, QDir::Files).isEmpty();
    }
    const QFileInfo info(p);
    return info.isFile() && !info.isHidden();
}

bool addRecentToList(QAbstractItemModel *list, const QString &text, qint32 itemData)
{
    // Look first: dropping the oldest entry before looking would forget a
    // text that is still known and report it as new.
    const qsizetype known = findText(list, text);
    // The count is taken before the insertion, so the list grows to 101 entries and then stays
    // there: a new text removes one and adds one.
    if (known >= 0)
        list->removeRow(int(known));
    else if (list->rowCount() > 100)
        list->removeRow(list->rowCount() - 1);
    insertAtTop(list, text, itemData);
    return known >= 0;
}

void addRecentToCombo(QAbstractItemModel *list, const QString &text, qint16 maximum)
{
    // Look first, as addRecentToList does: dropping the oldest entry before
    // looking would lose it for nothing when a known text is chosen again.
    const qsizetype known = findText(list, text);
    // At most one row goes per call, so a list already longer than the maximum keeps its length
    // and does not shrink to it.
    if (known >= 0)
        list->removeRow(int(known));
    else if (list->rowCount() > maximum)
        list->removeRow(list->rowCount() - 1);
    insertAtTop(list, text, QVariant());
}

void saveFont(CIniFile &ini, const QFont &font, const QString &sectionName)
{
    double size = font.pointSizeF();
    if (size < 0) // a font sized in pixels
        size = font.pixelSize() * 72.0 / 96.0;
    // Halves to the even number: 8.25 gives 8, 10.5 gives 10.
    double rounded = std::round(size);
    // std::round moves halves away from zero, so 10.5 would give 11; halving first gives 2 *
    // round(5.25) = 10.
    if (std::fabs(size - std::trunc(size)) == 0.5)
        rounded = 2.0 * std::round(size / 2.0);
    ini.WriteString(sectionName, QStringLiteral("name"), font.family());
    ini.WriteNumber(sectionName, QStringLiteral("size"), static_cast<qint32>(rounded));
    ini.WriteNumber(sectionName, QStringLiteral("bold"), font.bold() ? 1 : 0);
    ini.WriteNumber(sectionName, QStringLiteral("italic"), font.italic() ? 1 : 0);
}

void loadFont(CIniFile &ini, QFont &font, const QString &sectionName)
{
    // Without a GUI application the font database is not asked, and a stored name is used as it
    // is.
    const QString name = ini.GetString(sectionName, QStringLiteral("name"), QString());
    // A name the system does not know leaves the font's name as it was.
    if (!name.isEmpty() && (!qGuiApp || QFontDatabase::hasFamily(name)))
        font.setFamily(name);
    // The default 0 marks a missing size, and setPointSize needs a number above 0.
    const qint32 size = ini.GetNumber(sectionName, QStringLiteral("size"), 0);
    if (size > 0)
        font.setPointSize(size);
    font.setBold(ini.GetNumber(sectionName, QStringLiteral("bold"), 0) != 0);
    font.setItalic(ini.GetNumber(sectionName, QStringLiteral("italic"), 0) != 0);
}

} // namespace mox
