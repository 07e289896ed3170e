#pragma once

#include "CConfigApp.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CDeviceConfig;
class CTempFile;
class CTempFileRegister;
class RegistryStore;

// The program's one document: the file-facing side of the configuration
// model. It opens a file by its kind under the model lock (descriptions,
// saved configurations, update files, and description sources through the
// external compiler), saves the current configuration as a ".defg" file,
// reloads a watched source when it changed, keeps the recent-file list and
// runs the File commands and "&Format Overview". It holds no data of its
// own: the model lives with the worker, the pages with the HTML view.
class CUpdateDoc : public DocumentHost
{
public:
    static constexpr int RecentFileCount = 16;
    static constexpr const char *RecentFileKey =
        "Software\\tarnell electronic\\Stelvane\\Recent File List";
    static constexpr const char *EmptyTitle = "no file loaded";
    static constexpr const char *OpenFailedText = "Unexpected file format.";
    static constexpr const char *SaveFailedText = "Failed to save document.";
    static constexpr int HintFormatOverview = 32777;
    enum Notify : int {
        NotifyCompiled = 0x900A,
        NotifyRebuildPage = 0x900B,
        NotifyUpdateFile = 0x900C,
    };
    // A loaded file's result bit: a configuration image came with it.
    static constexpr int LoadedImage = 0x200;
    // How long closing waits for the running job to end.
    static constexpr quint32 CloseWaitMs = 5000;
    static constexpr const char *TerminateQuestion =
        "The current job could not be interupted\r\nYou can terminate the programm anyway\r\n"
        "If you do this, however, it could be necessary to reboot the computer\r\nbefore you "
        "are able to use the interface (latest used COM port) again\r\n\r\nTerminate anyway?";

    struct Hooks
    {
        // The worker makes way for the model (the running job ends, the
        // model is bound to the selection); false when it does not.
        std::function<bool()> bindModel;
        // Update hints to the views (the format overview).
        std::function<void(int hint, qint64 value)> notifyViews;
        // The Open and Save As dialogs: the chosen name, empty for Cancel.
        std::function<QString(const QString &filter)> askOpenName;
        std::function<QString(const QString &suggested)> askSaveName;
        // Told when the title or path changed.
        std::function<void()> titleChanged;
        // Closing: asks the worker's running job to end and waits up to
        // `ms` for the worker to come to rest; true when it did.
        std::function<bool(quint32 ms)> cancelJob;
        // Closing anyway: the worker is stopped, whatever its job does.
        std::function<void()> terminateJob;
        // The wait cursor on (true) or off.
        std::function<void(bool on)> waitCursor;
    };

    CUpdateDoc(CConfigApp &app, CDeviceConfig &model, RegistryStore &registry,
               CTempFileRegister *tempFiles, Hooks hooks);
    ~CUpdateDoc() override;
    CUpdateDoc(const CUpdateDoc &) = delete;
    CUpdateDoc &operator=(const CUpdateDoc &) = delete;

    // The empty document: registers itself with the application.
    bool OnNewDocument();
    // Opens a file as the document (a menu, a link, a drop, the command
    // line, a recent file); "Unexpected file format." when it fails.
    bool OpenDocumentFile(const QString &path);
    bool OnOpenDocument(const QString &path);
    bool OnSaveDocument(const QString &path);
    // Save with the path (none: Save As), or Save As; false when nothing
    // was saved.
    bool DoSave(const QString &path, bool replace = true);
    bool OpenFile(const QString &path);
    bool CompileSource(const QString &sourcePath);
    void Reload(const QString &path);
    void EnterEmptyState() override;
    void SetPathName(const QString &path, bool addToRecent = true);

    QString title() const { return m_title; }
    QString pathName() const { return m_path; }
    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified = true) { m_modified = modified; }
    // The name Save As offers for a document without a path.
    QString suggestedSaveName() const;
    // The compiler's listing of the last compilation (empty: none).
    QString listingFile() const;
    QStringList recentFiles() const { return m_recent; }

    // DocumentHost
    bool CommandEnabled(int id) const override;
    void RunCommand(int id) override;
    QStringList RecentFiles() const override { return m_recent; }
    bool OpenFromShell(const QString &path) override { return OpenDocumentFile(path); }
    QString Title() const override { return m_title; }
    QString PathName() const override { return m_path; }
    bool OwnsFile(const QString &path) const override;
    QString ListingFile() const override { return listingFile(); }
    // With the wait cursor, the running job is asked to end and the worker
    // gets CloseWaitMs to come to rest; when it does not, the question
    // "Terminate anyway?" (No by default; No keeps the frame open), which
    // `terminateAnyway` answers Yes without asking. Yes stops the worker.
    bool CanCloseFrame(bool terminateAnyway) override;

private:
    bool modelComplete() const;
    void loadRecentFiles();
    void saveRecentFiles();
    void addRecentFile(const QString &path);

    CConfigApp &m_app;
    CDeviceConfig &m_model;
    RegistryStore &m_registry;
    CTempFileRegister *m_tempFiles;
    Hooks m_hooks;
    QString m_path;
    QString m_title;
    bool m_modified = false;
    bool m_compiled = false; // the compiler ran (its listing is shown)
    QStringList m_recent;
    std::unique_ptr<CTempFile> m_pCompiledFile;
    std::unique_ptr<CTempFile> m_pListingFile;
};
