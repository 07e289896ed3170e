/*
 * Keeps the header of a configuration file and steers its loading and saving; the body is left to
 * the object behind parameterClass. A load resolves the name to a path, reads one IniDocument,
 * fills the rd fields from it and compares the file type before the body is touched. A save reads
 * the present file, replaces the header sections in that document, lets parameterClass add its
 * part and writes the result. The wr fields must therefore be set before either, as wrFileType is
 * also what a load compares against.
 */
#include "CParameterFile.h"

#include "CDevice.h"
#include "CIniFile.h"
#include "DateTimeText.h"
#include "IniDocument.h"
#include "ReaderConfiguration.h"

#include <QStringList>

#include <utility>

// The flag decides, not the text: a name set to empty still counts as chosen and does not fall
// back to the settings file.
QString CParameterFile::Filename() const
{
    if (m_filenameChosen)
        return m_filename;
    return m_services.settings ? m_services.settings->Filename() : CIniFile().Filename();
}

void CParameterFile::setFilename(const QString &name)
{
    m_filename = name;
    m_filenameChosen = true;
}

QString CParameterFile::resolvedPath() const
{
    return parameterfile::resolvedPath(Filename());
}

// An empty path gives an empty document and no box; only a failed load gives nothing, so callers
// can tell the two apart.
std::optional<IniDocument> CParameterFile::readFile()
{
    IniDocument file;
    const QString path = resolvedPath();
    if (path.isEmpty())
        return file;
    QString error;
    if (IniDocument::load(path, &file, &error) == IniDocument::LoadResult::Failed) {
        m_services.presenter(QString::fromLatin1(ReadFailedText).arg(Filename(), error),
                             errorBoxTitle, MsgBox::OkOnly | MsgBox::Critical);
        return std::nullopt;
    }
    return file;
}

std::optional<IniDocument> CParameterFile::takeOpenedOrRead()
{
    // The exchange leaves m_opened empty, so a kept document serves one load at most and the next
    // load reads the disk again. The path is compared because setFilename may have chosen another
    // file since.
    std::optional<IniDocument> opened = std::exchange(m_opened, std::nullopt);
    if (opened && m_openedPath == resolvedPath())
        return opened;
    return readFile();
}

QString CParameterFile::askFileName(bool save, const QString &title)
{
    if (!m_services.fileDialog)
        return QString();
    FileQuestion q;
    q.save = save;
    q.owner = hwnd;
    q.title = title;
    q.filter = QLatin1String(Filter);
    q.filterIndex = 1;
    if (save) {
        q.overwritePrompt = true;
        q.defaultExtension = QLatin1String(DefaultExtension);
    } else {
        q.fileMustExist = true;
    }
    return m_services.fileDialog(q);
}

bool CParameterFile::getFilenameOpen(bool headerCheck)
{
    const QString chosen = askFileName(false, loadFileDialogTitle);
    if (chosen.isEmpty())
        return false;
    // The name must be set before reading, as readFile and resolvedPath both start from
    // Filename(). It stays chosen even if the file then cannot be read or has the wrong type.
    setFilename(chosen);
    m_opened = readFile();
    m_openedPath = resolvedPath();
    return m_opened && openDocument(*m_opened, headerCheck);
}

bool CParameterFile::openDocument(const IniDocument &file, bool headerCheck)
{
    // The header goes first because isExpectedFileType compares the rdFileType set here. The rd
    // fields are filled even when the type is then refused.
    readHeaderFrom(file);
    readDeviceInfo(file);
    if (!headerCheck)
        return true;
    if (isExpectedFileType())
        return true;
    showWrongFileType();
    return false;
}

qint32 CParameterFile::loadParameters(bool askForFileName)
{
    if (askForFileName && !getFilenameOpen(true))
        return 0;
    if (Filename().isEmpty())
        return 0;
    // Header and body come from one reading of the file: the one the open
    // dialog made, when there was one.
    const std::optional<IniDocument> file = takeOpenedOrRead();
    return file ? loadDocument(*file) : 0;
}

qint32 CParameterFile::loadDocument(const IniDocument &file)
{
    // Read again here because the document may be a fresh reading that no dialog checked. Device
    // information is not, so rdDeviceType and rdFirmwareVersion keep what the last openDocument
    // set.
    readHeaderFrom(file);
    if (!isExpectedFileType()) {
        showWrongFileType();
        return 0;
    }
    if (!parameterClass)
        return 0;
    return parameterClass->loadFromDocument(file);
}

int CParameterFile::readHeader()
{
    if (const std::optional<IniDocument> file = readFile())
        readHeaderFrom(*file);
    return 0;
}

void CParameterFile::readHeaderFrom(const IniDocument &file)
{
    const QString s = QLatin1String(FileTypeSection);
    rdGenerator = parameterfile::text(file, s, u"Generator", QString());
    rdGeneratorVersion = parameterfile::text(file, s, u"GeneratorVersion", QString());
    rdFileType = parameterfile::number(file, s, u"FileType", -1);
    rdFileTypeDescription = parameterfile::text(file, s, u"FileTypeDescription", QString());
    rdDescription = parameterfile::text(file, s, u"Description", QString());
}

void CParameterFile::readDeviceInfo(const IniDocument &file)
{
    const QString s = QLatin1String(DeviceInfoSection);
    rdDeviceType = parameterfile::number(file, s, u"DeviceType", 0);
    rdFirmwareVersion = parameterfile::number(file, s, u"FirmwareVersion", 0);
}

bool CParameterFile::saveParameters(bool askForFileName)
{
    if (askForFileName) {
        const QString chosen =
            ReaderConfiguration::saveFileName(askFileName(true, saveFileDialogTitle));
        if (chosen.isEmpty())
            return false;
        // From here on the name stays chosen, even if a later step refuses the save.
        setFilename(chosen);
    } else if (!m_filenameChosen) {
        // Never into the program's own settings file.
        return false;
    }
    if (!parameterClass)
        return false;
    const QString path = resolvedPath();
    if (path.isEmpty())
        return false;
    // What an open read before is no longer the file.
    m_opened.reset();
    IniDocument file;
    QString error;
    if (IniDocument::load(path, &file, &error) == IniDocument::LoadResult::Failed) {
        // A file that cannot be read is not overwritten.
        m_services.presenter(QString::fromLatin1(WriteFailedText).arg(Filename(), error),
                             errorBoxTitle, MsgBox::OkOnly | MsgBox::Critical);
        return false;
    }
    writeFileTypeSection(file);
    writeDeviceInfoSection(file);
    parameterClass->saveToDocument(file, true);
    if (!file.save(path, &error)) {
        m_services.presenter(QString::fromLatin1(WriteFailedText).arg(Filename(), error),
                             errorBoxTitle, MsgBox::OkOnly | MsgBox::Critical);
        return false;
    }
    return true;
}

void CParameterFile::writeFileTypeSection(IniDocument &file) const
{
    const QString s = QLatin1String(FileTypeSection);
    // Removing the section first drops old keys that are not set again below.
    file.removeSection(s);
    file.setValue(s, u"Generator", wrGenerator);
    file.setValue(s, u"GeneratorVersion", wrGeneratorVersion);
    file.setValue(s, u"FileType", hexValue(wrFileType));
    file.setValue(s, u"FileTypeDescription", wrFileTypeDescription);
    file.setValue(s, u"Date", datetimetext::dateTimeText(m_services.now()));
    file.setValue(s, u"Description", wrDescription);
}

void CParameterFile::writeDeviceInfoSection(IniDocument &file) const
{
    const QString s = QLatin1String(DeviceInfoSection);
    file.removeSection(s);
    // Needs a non-null parameterClass; saveParameters has already returned when there is none.
    file.setValue(s, u"DeviceType", hexValue(parameterClass->DeviceType()));
    file.setValue(s, u"FirmwareVersion", hexValue(parameterClass->FirmwareVersion()));
}

void CParameterFile::showWrongFileType()
{
    m_services.presenter(QLatin1String(WrongFileTypeText), errorBoxTitle,
                         MsgBox::OkOnly | MsgBox::Critical);
}

QString CParameterFile::generatorVersionOf(const QString &fileVersionText)
{
    // Takes parts 0, 1 and 3: "2.5.1234.7" gives "2.5.7". A missing or non-numeric part counts as
    // 0, so "2.5" gives "2.5.0".
    const QStringList parts = fileVersionText.split(QLatin1Char('.'));
    auto part = [&parts](int i) { return i < parts.size() ? parts[i].toInt() : 0; };
    return QStringLiteral("%1.%2.%3").arg(part(0)).arg(part(1)).arg(part(3));
}

QString CParameterFile::hexValue(qint32 value)
{
    // The cast turns a negative value into its 32-bit pattern, so -1 gives 0xFFFFFFFF. There is no
    // padding: 10 gives 0xA. Only the digits are upper-cased, so the prefix keeps its small x.
    return QStringLiteral("0x") + QString::number(quint32(value), 16).toUpper();
}
