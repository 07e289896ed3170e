/*
 * Runs a document's life on a shared device model: opening, compiling, reloading, saving and the
 * recent-file list. Opening goes through OpenFile, which picks the loader by the file's kind while
 * it holds the model lock; OnOpenDocument adds the message on failure and OpenDocumentFile the
 * path and title on success, while Reload calls OpenFile directly and leaves both alone. Views,
 * questions and jobs are reached through optional hooks, each tested before its call. m_path stays
 * set for configurations and update files alone, and FileSave, Reload and OwnsFile go by it.
 */
#include "CUpdateDoc.h"

#include "CChunkFile.h"
#include "CDeviceConfig.h"
#include "CTempFile.h"
#include "MessageBoxType.h"
#include "RegistryStore.h"
#include "StelvaneCommands.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

using namespace stelvanecmd;

namespace {

const char kCompilerStem[] = "";
const char kCompiledExtension[] = "dfg";
const char kListingExtension[] = "htm";
const char kConfigExtension[] = ".defg";
// Where a title is cut for the name Save As offers.
const char kTitleCuts[] = " #%;/\\";

std::string stdPath(const QString &path)
{
    return path.toStdString();
}

} // namespace

CUpdateDoc::CUpdateDoc(CConfigApp &app, CDeviceConfig &model, RegistryStore &registry,
                       CTempFileRegister *tempFiles, Hooks hooks)
    : m_app(app)
    , m_model(model)
    , m_registry(registry)
    , m_tempFiles(tempFiles)
    , m_hooks(std::move(hooks))
    , m_title(QLatin1String(EmptyTitle))
{
    loadRecentFiles();
}

CUpdateDoc::~CUpdateDoc()
{
    // Undoes the SetDocument(this) of OnNewDocument before the members go.
    m_app.SetDocument(nullptr);
}

bool CUpdateDoc::OnNewDocument()
{
    m_app.SetDocument(nullptr);
    EnterEmptyState();
    m_app.SetDocument(this);
    // EnterEmptyState has already sent this once, but at a time when the application had no
    // document.
    if (m_hooks.titleChanged)
        m_hooks.titleChanged();
    return true;
}

void CUpdateDoc::EnterEmptyState()
{
    m_path.clear();
    m_title = QLatin1String(EmptyTitle);
    m_modified = false;
    if (m_hooks.titleChanged)
        m_hooks.titleChanged();
}

void CUpdateDoc::SetPathName(const QString &path, bool addToRecent)
{
    const QFileInfo info(path);
    m_path = info.absoluteFilePath();
    m_title = info.fileName();
    // Has to come before the test of the kind, whose EnterEmptyState clears m_path: sources and
    // programs enter the recent list too, without staying the document's path.
    if (addToRecent)
        addRecentFile(m_path);
    // Only saved configurations and update files stay the document's path.
    const int kind = CChunkFile::GetFileKind(path);
    if (kind != CChunkFile::KindConfig && kind != CChunkFile::KindFirmware)
        EnterEmptyState();
    else if (m_hooks.titleChanged)
        m_hooks.titleChanged();
}

bool CUpdateDoc::OpenDocumentFile(const QString &path)
{
    // Opening the open document's file again loads it again.
    if (!OnOpenDocument(path))
        return false;
    SetPathName(path, true);
    m_modified = false;
    return true;
}

bool CUpdateDoc::OnOpenDocument(const QString &path)
{
    if (OpenFile(path))
        return true;
    // A failed open also gives up the path of the file that was open before, which disables
    // FileSave until another path is set.
    EnterEmptyState();
    m_app.DoMessageBox(QLatin1String(OpenFailedText), msgbox::Ok | msgbox::IconWarning);
    return false;
}

bool CUpdateDoc::OpenFile(const QString &path)
{
    if (m_hooks.bindModel && !m_hooks.bindModel())
        return false;
    // Held until OpenFile returns, so OnOpenDocument and Reload show their message box after the
    // lock is released.
    ModelLockGuard lock(m_model.lock());
    m_app.SetWatchedFile(QString());
    switch (CChunkFile::GetFileKind(path)) {
    case CChunkFile::KindSource:
        // Sources only with a compiler the options name.
        if (!m_app.m_options.m_bCompilerSet || !CompileSource(path))
            return false;
        m_app.SetWatchedFile(path);
        return true;
    case CChunkFile::KindProgram:
        if (m_model.LoadFile(stdPath(path), 1, std::string()) == 0)
            return false;
        if (!m_model.NewConfigForFile(stdPath(path))) {
            if (m_hooks.notifyViews)
                m_hooks.notifyViews(HintFormatOverview, 0);
            return false;
        }
        return true;
    case CChunkFile::KindConfig: {
        // 0 means failure; otherwise the result is a set of bits, of which LoadedImage asks for
        // the page to be rebuilt.
        const int loaded = m_model.LoadFile(stdPath(path), 0, std::string());
        if (loaded == 0)
            return false;
        if (loaded & LoadedImage)
            m_app.PostNotify(NotifyRebuildPage, 0);
        return true;
    }
    case CChunkFile::KindFirmware:
        // Nothing is loaded into the model here, yet the open counts as done, so OpenDocumentFile
        // goes on to keep the update file's path.
        m_app.PostNotify(NotifyUpdateFile, 0);
        return true;
    default:
        return false;
    }
}

bool CUpdateDoc::CompileSource(const QString &sourcePath)
{
    // Both files are made on the first compilation and used again for later ones; they last as
    // long as the document holds them.
    if (!m_pCompiledFile && m_tempFiles) {
        m_pCompiledFile = std::make_unique<CTempFile>(*m_tempFiles, QLatin1String(kCompilerStem),
                                                      QLatin1String(kCompiledExtension));
        m_pListingFile = std::make_unique<CTempFile>(*m_tempFiles, QLatin1String(kCompilerStem),
                                                     QLatin1String(kListingExtension));
    }
    if (!m_pCompiledFile || m_pCompiledFile->name().isEmpty() || !m_pListingFile ||
        m_pListingFile->name().isEmpty())
        return false;
    // The compiler is a program with its own arguments; every file name
    // reaches it as one argument of its own, no shell in between.
    QStringList command = QProcess::splitCommand(m_app.m_options.m_strCompiler);
    // Stays -1, and so counts as a failed compilation, when the command is empty, the compiler
    // does not start or it crashes. The waits below have no time-out, and OpenFile holds the model
    // lock meanwhile.
    int exitCode = -1;
    if (!command.isEmpty()) {
        const QString program = command.takeFirst();
        command << QStringLiteral("-v") << QStringLiteral("-o=") + m_pCompiledFile->name()
                << QStringLiteral("-lst=") + m_pListingFile->name() << sourcePath;
        QProcess compiler;
        compiler.setProcessChannelMode(QProcess::ForwardedChannels);
        compiler.start(program, command);
        if (compiler.waitForStarted(-1) && compiler.waitForFinished(-1) &&
            compiler.exitStatus() == QProcess::NormalExit)
            exitCode = compiler.exitCode();
    }
    // OpenFile has cleared the watched file and sets it again just on success; setting it before
    // the exit code is tested keeps it set for a source that failed to compile.
    m_app.SetWatchedFile(sourcePath);
    m_app.PostNotify(NotifyCompiled, 0);
    m_compiled = true;
    if (exitCode != 0)
        return false;
    return m_model.LoadFile(stdPath(m_pCompiledFile->name()), 1, std::string()) != 0;
}

QString CUpdateDoc::listingFile() const
{
    return m_pListingFile ? m_pListingFile->name() : QString();
}

void CUpdateDoc::Reload(const QString &path)
{
    if (path.isEmpty())
        return;
    const bool own = QFileInfo(path).absoluteFilePath() == m_path;
    // The document's own file is loaded again unless there are unsaved changes. Another file is
    // loaded only while m_path is empty, as it is after opening a source or a program; with a
    // configuration open it is ignored, so it cannot replace that configuration in the model.
    if (own ? m_modified : !m_path.isEmpty())
        return;
    // A compilation that failed is reported by its listing, which becomes
    // the page; only a reload that compiled nothing says it failed.
    m_compiled = false;
    if (!OpenFile(path) && !m_compiled)
        m_app.DoMessageBox(QLatin1String(OpenFailedText), msgbox::Ok | msgbox::IconWarning);
}

bool CUpdateDoc::CanCloseFrame(bool terminateAnyway)
{
    if (!m_hooks.cancelJob)
        return true;
    if (m_hooks.waitCursor)
        m_hooks.waitCursor(true);
    // Waits up to CloseWaitMs for the job to come to rest. If it does not, the user is asked,
    // unless terminateAnyway is set, and a refusal keeps the frame open with the job not
    // terminated.
    const bool atRest = m_hooks.cancelJob(CloseWaitMs);
    if (m_hooks.waitCursor)
        m_hooks.waitCursor(false);
    if (atRest)
        return true;
    if (!terminateAnyway && m_app.DoMessageBox(QLatin1String(TerminateQuestion),
                                               msgbox::YesNo | msgbox::IconWarning |
                                                   msgbox::DefaultButton2) != msgbox::AnswerYes)
        return false;
    if (m_hooks.terminateJob)
        m_hooks.terminateJob();
    return true;
}

bool CUpdateDoc::OnSaveDocument(const QString &path)
{
    ModelLockGuard lock(m_model.lock());
    return m_model.SaveConfigFile(stdPath(path));
}

QString CUpdateDoc::suggestedSaveName() const
{
    QString name = m_title;
    // Ends up at the earliest cut character, whichever comes first in the table: "a/b c" has its
    // space at 3 and its slash at 1, so the name becomes "a.defg". Without a cut character the
    // whole title is kept.
    qsizetype cut = name.size();
    for (const char *c = kTitleCuts; *c; ++c) {
        const qsizetype at = name.indexOf(QLatin1Char(*c));
        if (at >= 0 && at < cut)
            cut = at;
    }
    return name.left(cut) + QLatin1String(kConfigExtension);
}

bool CUpdateDoc::DoSave(const QString &path, bool replace)
{
    QString name = path;
    const bool chosen = name.isEmpty();
    if (chosen) {
        if (!m_hooks.askSaveName)
            return false;
        name = m_hooks.askSaveName(m_path.isEmpty() ? suggestedSaveName() : m_path);
        if (name.isEmpty())
            return false;
    }
    // Noted before the save, since afterwards a file left by the failed attempt could not be told
    // from one that was there already.
    const bool existed = QFileInfo::exists(name);
    if (!OnSaveDocument(name)) {
        // A new name that did not take the configuration keeps no file.
        if (chosen && !existed)
            QFile::remove(name);
        m_app.DoMessageBox(QLatin1String(SaveFailedText), msgbox::Ok | msgbox::IconWarning);
        return false;
    }
    if (replace)
        SetPathName(name, true);
    m_modified = false;
    return true;
}

bool CUpdateDoc::modelComplete() const
{
    // The menus never wait for the model: a busy model disables the command.
    CModelLock &lock = m_model.lock();
    // With users waiting, try_lock is not even attempted. Both ways out of this test leave the
    // lock not held, so the unlock below pairs with a successful try_lock.
    if (lock.pendingUsers() > 0 || !lock.try_lock())
        return false;
    const bool complete = m_model.AllAreasLoaded();
    lock.unlock();
    return complete;
}

bool CUpdateDoc::OwnsFile(const QString &path) const
{
    // SetPathName stores m_path in the same absolute form, which makes a text comparison enough;
    // links are not resolved.
    return !m_path.isEmpty() && QFileInfo(path).absoluteFilePath() == m_path;
}

bool CUpdateDoc::CommandEnabled(int id) const
{
    switch (id) {
    case FileNew:
        return false;
    case FileOpen:
    case FormatOverview:
        return true;
    case FileSave:
        // An update file is never overwritten with a configuration.
        return !m_path.isEmpty() && CChunkFile::GetFileKind(m_path) != CChunkFile::KindFirmware &&
               modelComplete();
    case FileSaveAs:
        return modelComplete();
    default:
        if (id >= RecentFile && id < RecentFile + RecentFileCount)
            return id - RecentFile < m_recent.size();
        return false;
    }
}

void CUpdateDoc::RunCommand(int id)
{
    switch (id) {
    case FileOpen:
        if (m_hooks.askOpenName) {
            const QString name = m_hooks.askOpenName(m_app.documentFilter(true));
            if (!name.isEmpty())
                OpenDocumentFile(name);
        }
        break;
    case FileSave: {
        // A file that is gone or read-only is saved under a new name.
        const QFileInfo info(m_path);
        DoSave(info.exists() && info.isWritable() ? m_path : QString());
        break;
    }
    case FileSaveAs:
        DoSave(QString());
        break;
    case FormatOverview:
        if (m_hooks.notifyViews)
            m_hooks.notifyViews(HintFormatOverview, 0);
        break;
    default:
        if (id >= RecentFile && id - RecentFile < m_recent.size()) {
            // A copy, because OpenDocumentFile reorders m_recent through addRecentFile and a
            // reference into the list could then name another file.
            const QString path = m_recent.at(id - RecentFile);
            if (!OpenDocumentFile(path)) {
                m_recent.removeAll(path);
                saveRecentFiles();
            }
        }
        break;
    }
}

void CUpdateDoc::loadRecentFiles()
{
    m_recent.clear();
    for (int i = 1; i <= RecentFileCount; ++i) {
        const std::optional<QString> file =
            m_registry.userValue(QLatin1String(RecentFileKey), QStringLiteral("File%1").arg(i));
        if (file && !file->isEmpty() && !m_recent.contains(*file))
            m_recent << *file;
    }
}

void CUpdateDoc::saveRecentFiles()
{
    for (int i = 1; i <= RecentFileCount; ++i) {
        const QString value = QStringLiteral("File%1").arg(i);
        // Slots past the end of the list are removed, or dropped files would come back at the next
        // load: with two files, File1 and File2 are written and the slots after them cleared.
        if (i <= m_recent.size())
            m_registry.setUserValue(QLatin1String(RecentFileKey), value, m_recent.at(i - 1));
        else
            m_registry.removeUserValue(QLatin1String(RecentFileKey), value);
    }
}

void CUpdateDoc::addRecentFile(const QString &path)
{
    // Removing the path first moves a known file to the front instead of listing it twice: opening
    // C in A, B, C gives C, A, B.
    m_recent.removeAll(path);
    m_recent.prepend(path);
    while (m_recent.size() > RecentFileCount)
        m_recent.removeLast();
    saveRecentFiles();
}
