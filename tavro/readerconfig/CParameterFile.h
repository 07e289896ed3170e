#pragma once

#include "IniDocument.h"
#include "MsgBox.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

class CDevice;
class CIniFile;

class QWidget;

// A parameter file: the configuration of one reader or bus device as an INI
// text file. The header ([FileType]: the writing program, a numbered file
// type, a comment; [DeviceInfo]: device type and firmware) is written and
// checked here; the body section belongs to the device's configuration model,
// reached through CDevice (`parameterClass`), so one file class serves every
// device family.
//
// The program keeps one for all its users; each user sets titles, owner,
// comment and `parameterClass` before every save or load. A save replaces
// [FileType], [DeviceInfo] and the body section, keeps every other section
// where it is, and writes the whole file in one go through a temporary file,
// so a failure leaves the old file as it was (and is reported in a box).
class CParameterFile
{
public:
    static constexpr char FileTypeSection[] = "FileType";
    static constexpr char DeviceInfoSection[] = "DeviceInfo";
    static constexpr char Filter[] = "Configuration (*.cfg)|*.cfg|All (*.*)| *.*";
    static constexpr char DefaultExtension[] = "*.cfg";
    static constexpr char WrongFileTypeText[] = "wrong file type";
    // A save the system refused: the file name and the reason.
    static constexpr char WriteFailedText[] = "could not write %1 (%2)";
    // A file that could not be read (too large, not readable): the file name
    // and the reason.
    static constexpr char ReadFailedText[] = "could not read %1 (%2)";

    // What a file dialog is asked to show.
    struct FileQuestion
    {
        bool save = false;
        QWidget *owner = nullptr;
        QString title;
        QString filter;
        // 1-based entry of the filter preselected.
        int filterIndex = 1;
        QString defaultExtension;
        bool overwritePrompt = false;
        bool fileMustExist = false;
    };
    // Shows the dialog; the chosen path, empty when cancelled.
    using FileDialog = std::function<QString(const FileQuestion &)>;

    struct Services
    {
        MsgBox::Presenter presenter = MsgBox::defaultPresenter();
        FileDialog fileDialog;
        // The program's settings file: the file name until one is chosen.
        const CIniFile *settings = nullptr;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    };

    CParameterFile() = default;
    explicit CParameterFile(Services services)
        : m_services(std::move(services))
    {}
    void setServices(Services services) { m_services = std::move(services); }
    Services &services() { return m_services; }

    // The model whose body is written and read; not owned.
    CDevice *parameterClass = nullptr;

    qint32 wrFileType = 0;
    qint32 rdFileType = 0; // -1 when the last file had no FileType
    QString wrFileTypeDescription;
    QString rdFileTypeDescription;
    QString wrGenerator;
    QString rdGenerator;
    QString wrGeneratorVersion;
    QString rdGeneratorVersion;
    QString wrDescription;
    QString rdDescription;
    qint32 rdDeviceType = 0;
    qint32 rdFirmwareVersion = 0;
    // Owner of the dialogs and boxes; null for none.
    QWidget *hwnd = nullptr;
    QString saveFileDialogTitle = QStringLiteral("save settings as");
    QString loadFileDialogTitle = QStringLiteral("load settings from");
    QString errorBoxTitle = QStringLiteral("error");

    // The file: the one chosen last, else the program's settings file.
    QString Filename() const;
    void setFilename(const QString &name);

    // The open dialog; a chosen name becomes `Filename` and its header and
    // device information are read. False when cancelled or when the file
    // cannot be read (a box says why: too large, unreadable); with
    // `headerCheck` also false (after the "wrong file type" box) for another
    // file type. The file is read once: a loadParameters that follows takes
    // its body from this reading, so what was checked (and confirmed) is
    // what loads, even when the file changes in between.
    bool getFilenameOpen(bool headerCheck);
    // Reads the body through `parameterClass` after the file-type check (the
    // open dialog first with `askForFileName`); the number of values read, 0
    // when cancelled, refused or unreadable.
    qint32 loadParameters(bool askForFileName);
    // What getFilenameOpen and loadParameters do with the chosen file, on
    // its document already read.
    bool openDocument(const IniDocument &file, bool headerCheck);
    qint32 loadDocument(const IniDocument &file);
    // Reads the [FileType] keys (not Date) into the rd fields; 0.
    int readHeader();
    // Writes header and body (the save dialog first with `askForFileName`).
    // False when cancelled, when no file was chosen before, without a
    // `parameterClass`, or when the file could not be written.
    bool saveParameters(bool askForFileName);

    // "major.minor.revision" of the program's "major.minor.build.revision".
    static QString generatorVersionOf(const QString &fileVersionText);
    // A hexadecimal number as the header writes it: "0x4142".
    static QString hexValue(qint32 value);

private:
    QString resolvedPath() const;
    // The file's document; a missing file reads as empty (all defaults,
    // which then fail the file-type check). Nothing, after a box, when the
    // file cannot be read.
    std::optional<IniDocument> readFile();
    // The document getFilenameOpen read, for the load that follows; read
    // now when there is none for the file.
    std::optional<IniDocument> takeOpenedOrRead();
    void readHeaderFrom(const IniDocument &file);
    void readDeviceInfo(const IniDocument &file);
    bool isExpectedFileType() const { return rdFileType == wrFileType; }
    void writeFileTypeSection(IniDocument &file) const;
    void writeDeviceInfoSection(IniDocument &file) const;
    void showWrongFileType();
    QString askFileName(bool save, const QString &title);

    Services m_services;
    QString m_filename;
    bool m_filenameChosen = false;
    // What getFilenameOpen read, and from which path.
    std::optional<IniDocument> m_opened;
    QString m_openedPath;
};
