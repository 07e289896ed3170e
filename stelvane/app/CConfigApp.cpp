/*
 * Runs the program from start to exit and stands between the main frame, the device list, the
 * worker and the document. InitInstance reads the stored settings and then the options,
 * CompleteStart arms the automatic start, OnIdle carries that wait and the watch on the open file,
 * and ExitInstance stores the settings. A command is checked by commandState before OnCommand acts
 * on it, and device work goes to the worker as an activity. Worker notices arrive in
 * OnWorkerNotify, which refreshes the cached selection. The connection lives in the record of the
 * device list in use, and the Post methods share m_frameLock around the frame pointer.
 */
#include "CConfigApp.h"

#include "AddressStrings.h"
#include "CDeviceConfig.h"
#include "CDeviceList.h"
#include "CNotifyPoster.h"
#include "HexAddressText.h"
#include "WorkerHost.h"

#include "ActivityQueue.h"
#include "MainFrameServices.h"
#include "RegistryStore.h"
#include "StelvaneCommands.h"

#include <QDateTime>
#include <QFileInfo>

#include <cstdio>
#include <iterator>
#include <optional>

using namespace stelvanecmd;

namespace {

const char kPortName[] = "portname";
const char kBaudRate[] = "baudrate";
const char kBusAddress[] = "kelvoadr";
const char kReloadText[] = "File '%1' has changed\r\n\r\n\r\nReload now?";
const char kJobRefused[] = "You can not start another activity, before the current job terminates";
const char kDocumentFilterName[] = "kelvo configuration files";
const char kDocumentExtensions[] = "*.defg;*.dfg;*.bl";
const char kSourceExtension[] = ";*.cfg";
// Button ids run on from here in the order of the rates: 1009 is 9600, 1013 is 115200 and 1016 is
// 921600. A rate put in the middle of the table shifts the buttons behind it.
constexpr int kFirstBaudButton = 1009;
constexpr quint32 kButtonRates[] = {9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600};

} // namespace

// m_deviceList points at the program's own list from the start, and setDeviceList returns to that
// list when given null, so the connection methods can use the pointer without a test.
CConfigApp::CConfigApp(RegistryStore &registry, const PerfCounter &counter)
    : m_watchTimer(counter)
    , m_startTimer(counter)
    , m_registry(registry)
    , m_ownList(std::make_unique<CDeviceList>())
    , m_deviceList(m_ownList.get())
    , m_serviceTimer(counter)
    , m_autoStartTimer(counter)
{
    m_startTimer.Start();
}

CConfigApp::~CConfigApp() = default;

void CConfigApp::showHelp(const QString &text)
{
    // Printed for whoever started the program from a terminal; shown in a
    // box for whoever started it from the desktop.
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
    DoMessageBox(text);
}

bool CConfigApp::InitInstance(const QStringList &arguments)
{
    // The settings only replace the built-in defaults, so every option read
    // later wins.
    LoadSettings();
    // Set before the first option is read, because the preset arguments can already ask for the
    // help.
    m_options.setHelpPresenter([this](const QString &text) { showHelp(text); });
    m_options.LoadPresetArguments();
    m_options.LoadIniOptions();
    m_options.ParseCommandLine(arguments);
    // False tells the caller that the help was shown. No connection has been set through
    // SetConnection at this point, which SaveSettings relies on.
    if (m_options.m_bHelpShown)
        return false;
    // Without a -c text that names a connection (none, or the stored port
    // "3F@") the stored port is the connection: when that names none, it is
    // refused as such a -c text is, rather than the record's COM1 opening.
    if (m_options.m_refusedPort.isEmpty() && !addressstrings::NamesConnection(m_options.m_strPort))
        m_options.m_refusedPort = m_refusedStoredPort;
    // A -c text that names no connection opens nothing, the stored port
    // neither: no automatic start (CompleteStart names the text).
    if (!m_options.m_refusedPort.isEmpty())
        m_options.m_bAutoStart = false;
    SetConnection(m_options.m_nBusAddress, m_options.m_strPort, m_options.m_nBaudRate);
    return true;
}

void CConfigApp::CompleteStart()
{
    // Such a text gets the box a host of no valid form gets, in front of
    // the frame; nothing opens for it.
    if (!m_options.m_refusedPort.isEmpty())
        PostMessageBox(
            QString::fromLatin1(addressstrings::BadHostText).arg(m_options.m_refusedPort));
    if (!m_options.m_bAutoStart)
        return;
    // A busy worker is given AutoStartWaitMs to become idle; the wait runs on
    // the idle passes instead of blocking the user interface.
    m_autoStartTimer.Start();
    m_autoStartTimer.SetDeadline(AutoStartWaitMs);
    m_autoStartPending = true;
    // Without a worker, or with an idle one, the start goes ahead within this call; otherwise
    // later idle passes take it up.
    OnIdle();
}

void CConfigApp::OnIdle()
{
    OfferReload();
    if (!m_autoStartPending)
        return;
    // The wait ends when the worker is idle or the deadline has passed, whichever comes first.
    // After the deadline the command is posted even to a busy worker, and StartActivity then
    // decides whether the job is taken.
    if (m_worker && m_worker->isBusy() && !m_autoStartTimer.DeadlinePassed())
        return;
    // Cleared before the command is posted, so the automatic start is tried once, with or without
    // a frame.
    m_autoStartPending = false;
    if (MainFrameServices *frame = mainFrame())
        frame->postCommand(ShowVersion);
}

int CConfigApp::ExitInstance()
{
    SaveSettings();
    return exitCode();
}

void CConfigApp::SetExitCode(quint8 code)
{
    // The exit code can only rise: after 3, a 1 changes nothing and a 5 replaces it. A failed
    // exchange loads the value found into current, so the loop ends as soon as another thread has
    // stored an equal or higher code.
    quint8 current = m_exitCode.load();
    while (code > current && !m_exitCode.compare_exchange_weak(current, code)) {}
}

int CConfigApp::PostNotify(int code, qint64 value)
{
    // The frame pointer is read and used under one hold of the lock, so code that changes it under
    // the same lock cannot do so in between. The frame's post functions must not call back into a
    // Post method on the same thread, as std::mutex is not recursive. The result is 1 when the
    // notice was passed on and 0 without a frame.
    const std::lock_guard<std::mutex> lock(m_frameLock);
    MainFrameServices *frame = m_pMainFrame.load();
    if (!frame)
        return 0;
    frame->postNotify(code, value);
    return 1;
}

void CConfigApp::PostStatusIdle()
{
    const std::lock_guard<std::mutex> lock(m_frameLock);
    if (MainFrameServices *frame = m_pMainFrame.load())
        frame->postStatusIdle();
}

void CConfigApp::PostProgress(std::weak_ptr<CStatusSink> sink, bool active, const QString &text,
                              int delayMs)
{
    const std::lock_guard<std::mutex> lock(m_frameLock);
    if (MainFrameServices *frame = m_pMainFrame.load())
        frame->postProgress(std::move(sink), active, text, delayMs);
}

void CConfigApp::PostMessageBox(const QString &text)
{
    const std::lock_guard<std::mutex> lock(m_frameLock);
    if (MainFrameServices *frame = m_pMainFrame.load())
        frame->postMessageBox(text);
}

void CConfigApp::PostErrorBox(const QString &text, const QString &title)
{
    const std::lock_guard<std::mutex> lock(m_frameLock);
    if (MainFrameServices *frame = m_pMainFrame.load())
        frame->postErrorBox(text, title);
}

// For the selection codes, value is a device record in number form, which recordOf turns back; 0
// means no record and leaves the list's selection alone. The list is changed before
// refreshSelection runs, because that copies the list's state into m_selection, and the idle
// status is shown after both.
void CConfigApp::OnWorkerNotify(int code, qint64 value)
{
    switch (code) {
    case NotifySelected:
    case NotifyFound:
        if (attachedList() && value != 0)
            attachedList()->SetSelected(recordOf(value));
        refreshSelection();
        PostNotify(NotifySelect, value);
        if (MainFrameServices *frame = mainFrame())
            frame->showIdleStatus();
        break;
    case NotifySelect:
        // Select the record, as for 0x9004 and 0x9007, without posting again.
        if (attachedList() && value != 0)
            attachedList()->SetSelected(recordOf(value));
        refreshSelection();
        if (MainFrameServices *frame = mainFrame())
            frame->showIdleStatus();
        break;
    case NotifyPortChanged:
        refreshSelection();
        if (MainFrameServices *frame = mainFrame())
            frame->showIdleStatus();
        break;
    case NotifySearchEnded:
        m_bSearchRunning = false;
        break;
    default:
        break;
    }
}

void CConfigApp::setDeviceList(CDeviceList *list)
{
    // The connection moves with the list: it has one home, the record of
    // the list in use.
    CDeviceList *next = list ? list : m_ownList.get();
    // Before a connection has been set there is nothing to carry over, and copying would replace
    // the new list's record with mere defaults.
    if (next != m_deviceList && m_connectionSet) {
        quint8 address = 0;
        QString port;
        quint32 baud = 0;
        m_deviceList->GetConnection(&address, &port, &baud);
        next->SetConnection(address, port, baud);
    }
    m_deviceList = next;
    if (!list)
        return;
    list->setIgnoreSerial(m_options.m_bIgnoreSerial);
    // The list reports a record as a number, the form that OnWorkerNotify also expects for its
    // codes.
    list->setNotify([this](int code, CDeviceInfo *node) { PostNotify(code, recordValue(node)); });
    refreshSelection();
}

CDeviceInfo *CConfigApp::GetSelectedDevice() const
{
    return attachedList() ? attachedList()->GetSelectedDevice() : nullptr;
}

void CConfigApp::refreshSelection()
{
    m_selection = currentSelection();
}

SelectionInfo CConfigApp::currentSelection() const
{
    // Without an attached list the last cached selection still answers. With a list but nothing
    // selected, the result is a default SelectionInfo.
    if (!attachedList())
        return m_selection;
    SelectionInfo sel;
    // The flags are copied while the list is locked, so callers can use the result later without
    // holding the lock or touching the record.
    attachedList()->Lock();
    if (CDeviceInfo *node = attachedList()->GetSelectedDevice()) {
        sel.any = true;
        sel.isDevice = node->IsDevice();
        sel.isTopLevel = node->IsTopLevel();
        sel.hasIdentity = node->HasIdentity();
        sel.isFileEntry = node->IsFileEntry();
        sel.portKind = node->GetPortKind();
    }
    attachedList()->Unlock();
    return sel;
}

QString CConfigApp::idlePrompt() const
{
    // The sources are asked in order: the status line's text, then the selected record's
    // connection, then "Ready". An empty text passes on to the next. A COM port also shows its
    // rate, so the connection text "COM3" at 115200 reads "COM3, 115200 Bd".
    if (m_statusLine) {
        const QString text = m_statusLine->AcquireForRead();
        if (!text.isEmpty())
            return text;
    }
    if (attachedList()) {
        QString text;
        attachedList()->Lock();
        const CDeviceInfo *node = attachedList()->GetSelected();
        if (node->GetPortKind() == addressstrings::KindComPort)
            text = QStringLiteral("%1, %2 Bd")
                       .arg(CDeviceInfo::GetConnectionText(node))
                       .arg(attachedList()->GetConnectionBaud());
        else if (!node->IsOffline())
            text = CDeviceInfo::GetConnectionText(node);
        attachedList()->Unlock();
        if (!text.isEmpty())
            return text;
    }
    return QStringLiteral("Ready");
}

void CConfigApp::GetConnection(quint8 *address, QString *port, quint32 *baud) const
{
    m_deviceList->GetConnection(address, port, baud);
}

void CConfigApp::SetConnection(quint8 address, const QString &port, quint32 baud)
{
    // The list's record: the address as given (0 included), a port only
    // when it names one, a rate only when there is one.
    m_connectionSet = true;
    // A port that names a connection ends the refusal, so SaveSettings may write the port name
    // again. When InitInstance passes the refused stored text itself, the refusal stays.
    if (addressstrings::NamesConnection(port))
        m_refusedStoredPort.clear();
    m_deviceList->SetConnection(address, port, baud);
}

bool CConfigApp::connectionChosen() const
{
    // With a refused stored port, a record that still holds the fallback means that nobody has
    // chosen another port. With "129" stored and the record left at COM1 the answer is false; once
    // the port is COM3 it is true.
    return m_refusedStoredPort.isEmpty() || m_deviceList->GetConnectionPort() != m_fallbackPort;
}

void CConfigApp::LoadSettings()
{
    const QString key = QLatin1String(RegistryKey);
    const QString port =
        m_registry.userValue(key, QLatin1String(kPortName)).value_or(QString()).trimmed();
    if (!port.isEmpty()) {
        m_options.m_strPort = port;
        // Stored by an older build ("129", ":2101"): the record does not take
        // it and would keep its COM1, which nobody named.
        if (!addressstrings::NamesConnection(port))
            m_refusedStoredPort = port;
    }
    // The start connection keeps this port when the options name none.
    m_deviceList->SetConnection(GetConnectionAddress(), m_options.m_strPort, 0);
    // Read back from the record rather than copied from the setting, since the record may have
    // kept its own port. The list is called directly above, not through this class's
    // SetConnection, so m_connectionSet stays false until the options have been read.
    m_fallbackPort = m_deviceList->GetConnectionPort();
    const std::optional<QString> baud = m_registry.userValue(key, QLatin1String(kBaudRate));
    if (baud) {
        bool ok = false;
        // The rate is stored in units of BaudUnit, as SaveSettings writes it. Zero or a text that
        // is no number leaves the built-in rate in place.
        const quint64 units = baud->trimmed().toULongLong(&ok);
        if (ok && units != 0 && units * BaudUnit <= 0xFFFFFFFFull)
            m_options.m_nBaudRate = quint32(units * BaudUnit);
    }
}

void CConfigApp::SaveSettings()
{
    // A run that ended before the connection was set (the help text) has
    // nothing to save; writing the defaults would lose the stored values.
    if (!m_connectionSet)
        return;
    quint8 address = 0;
    QString port;
    quint32 baud = 0;
    GetConnection(&address, &port, &baud);
    const QString key = QLatin1String(RegistryKey);
    // A refused stored port stays stored until a connection is chosen: the
    // record's fallback in its place would open unasked at the next start.
    if (connectionChosen())
        m_registry.setUserValue(key, QLatin1String(kPortName), port);
    // A rate that is no whole multiple of BaudUnit would be rounded by the division, so the rate
    // stored earlier is kept instead.
    if (baud % BaudUnit == 0)
        m_registry.setUserValue(key, QLatin1String(kBaudRate), QString::number(baud / BaudUnit));
    m_registry.setUserValue(key, QLatin1String(kBusAddress), QString::number(address));
}

quint32 CConfigApp::modificationTime(const QString &path)
{
    const QFileInfo info(path);
    // 0 stands for a missing file, and OfferReload takes a watched time of 0 as nothing to watch.
    if (!info.exists())
        return 0;
    return quint32(info.lastModified().toSecsSinceEpoch());
}

void CConfigApp::SetDocument(DocumentHost *document)
{
    // The watch ends first, since the watched file belonged to the former document and must not
    // cause a reload into the new one.
    SetWatchedFile(QString());
    m_document = document;
}

void CConfigApp::SetWatchedFile(const QString &path)
{
    if (!m_watchTimer.started())
        m_watchTimer.Start();
    if (path.isEmpty()) {
        m_watchedFile.clear();
        m_watchedTime = 0;
        m_watchTimer.SetDeadlineFromNow(NoWatchMs);
        return;
    }
    m_watchedFile = path;
    // The time on disk now is the reference for later checks. After the program itself writes the
    // file, the watch has to be set anew, or its own change would be offered for reload.
    m_watchedTime = modificationTime(path);
    m_watchTimer.SetDeadlineFromNow(WatchIntervalMs);
}

void CConfigApp::OfferReload()
{
    // Mode 0 ignores changes, mode 1 reloads without asking, and the other modes ask. The file is
    // looked at only after the deadline, so frequent idle passes cost no disk access.
    if (m_nReloadMode == 0 || m_watchedTime == 0 || !m_watchTimer.DeadlinePassed())
        return;
    const quint32 now = modificationTime(m_watchedFile);
    // Compared for difference, not for a later time, so putting an older copy of the file in place
    // counts as a change too.
    if (now != m_watchedTime) {
        bool yes = m_nReloadMode == 1;
        // An answer marked as automatic becomes the mode itself: yes turns it into 1 and no into
        // 0, and neither asks again.
        if (!yes) {
            bool automatic = false;
            MainFrameServices *frame = mainFrame();
            yes = frame && frame->askReload(QFileInfo(m_watchedFile).fileName(), &automatic);
            if (automatic)
                m_nReloadMode = yes ? 1 : 0;
        }
        // Taken over whatever the answer was, so a declined change is not offered a second time.
        m_watchedTime = now;
        // A copy: the reload watches the file anew, which replaces the
        // watched name while the handler still reads it.
        const QString changed = m_watchedFile;
        if (yes && m_reloadDocument)
            m_reloadDocument(changed);
    }
    // Counted from now, after the question and the reload, so the time spent in them does not
    // shorten the next interval.
    m_watchTimer.SetDeadlineFromNow(WatchIntervalMs);
}

QString CConfigApp::reloadQuestion(const QString &fileName)
{
    return QString::fromLatin1(kReloadText).arg(fileName);
}

bool CConfigApp::OnServiceMode()
{
    // The first press only arms the timer; a second one within the window
    // opens the dialog, and so does every further one inside that window.
    if (!m_serviceTimer.started() || m_serviceTimer.DeadlinePassed()) {
        if (!m_serviceTimer.started())
            m_serviceTimer.Start();
        m_serviceTimer.SetDeadlineFromNow(ServiceModeWindowMs);
        return false;
    }
    if (!m_serviceModeDialog)
        return false;
    // The dialog edits copies, so cancelling it leaves the options as they were.
    QString selector = m_options.m_strServiceSelector;
    QString password = m_options.m_strServicePassword;
    if (m_serviceModeDialog(&selector, &password)) {
        m_options.m_strServiceSelector = selector;
        m_options.m_strServicePassword = password;
        ApplyServiceMode();
    }
    // True says that the dialog was shown, even when it was cancelled; false means that the press
    // only armed the timer or that no dialog is set.
    return true;
}

void CConfigApp::ApplyServiceMode()
{
    // The optional takes the model lock only when there is a model, yet holds it to the end of the
    // method. The key is set and the state read under that one hold. currentSelection locks the
    // device list inside it, so code that needs both locks must take the model's first or risk a
    // deadlock.
    std::optional<ModelLockGuard> lock;
    int state = CDeviceConfig::NoDevice;
    if (m_model) {
        lock.emplace(m_model->lock());
        m_model->SetServiceKey(m_options.m_strServiceSelector.toStdString(),
                               m_options.m_strServicePassword.toStdString());
        state = m_model->DeviceState();
    }
    PostNotify(NotifyServiceMode, 0);
    // A page is rebuilt for a device state of Offline or Online, unless a file entry is selected.
    // Without a model the state stays NoDevice, and just the first notice goes out.
    if ((state == CDeviceConfig::Offline || state == CDeviceConfig::Online) &&
        !currentSelection().isFileEntry)
        PostNotify(NotifyRebuildPage, 0);
}

bool CConfigApp::StartActivity(int job, quint32 data)
{
    return StartActivity(Activity(job, data));
}

bool CConfigApp::QueueActivity(int job, quint32 data)
{
    return QueueActivity(Activity(job, data));
}

bool CConfigApp::StartActivity(const Activity &activity)
{
    // A missing worker is refused in the same way as a busy one, with the box and a false result.
    if (m_worker && m_worker->queueAndStart(activity))
        return true;
    DoMessageBox(QLatin1String(kJobRefused));
    return false;
}

bool CConfigApp::QueueActivity(const Activity &activity)
{
    // A refusal shows no box here; the caller learns of it from the result alone.
    return m_worker && m_worker->queueAndStartIfIdle(activity);
}

bool CConfigApp::CancelActivity()
{
    return m_worker && m_worker->queueAndStart(Activity(JobCancel, 0));
}

QString CConfigApp::documentFilter(bool documentExists) const
{
    QString extensions = QLatin1String(kDocumentExtensions);
    if (documentExists && m_options.m_bCompilerSet)
        extensions += QLatin1String(kSourceExtension);
    // Qt file dialogs expect the patterns separated by blanks. With a document and a compiler set,
    // the part in brackets becomes "*.defg *.dfg *.bl *.cfg", otherwise it ends at "*.bl".
    extensions.replace(QLatin1Char(';'), QLatin1Char(' '));
    return QStringLiteral("%1 (%2)").arg(QLatin1String(kDocumentFilterName), extensions);
}

quint32 CConfigApp::baudForButton(int buttonId)
{
    const int index = buttonId - kFirstBaudButton;
    // An id outside the table gives 0, which OnCommand takes as no choice and starts nothing.
    if (index < 0 || index >= int(std::size(kButtonRates)))
        return 0;
    return kButtonRates[index];
}

int CConfigApp::DoMessageBox(const QString &text, int type)
{
    if (MainFrameServices *frame = mainFrame())
        return frame->messageBox(text, type);
    // Without a frame the type is not passed on and the result is 0, so a caller that asks a
    // question must take 0 as no answer.
    if (m_defaultMessageBox)
        m_defaultMessageBox(text);
    return 0;
}

// Decides from its arguments alone, without touching the program's state, so the same input gives
// the same answer. Commands not named in the switch end in the default branch, where the
// recent-file ids are enabled and unknown ids are not.
CConfigApp::CommandState CConfigApp::commandRule(int id, const SelectionInfo &sel,
                                                 const CAppCommandLineInfo &options, int reloadMode,
                                                 const Services &services)
{
    // For a selected device of port kind 3 this enables SetAddress, while ResetDevice excludes
    // that kind and ReprogramBaudrate needs kind 1.
    const bool deviceOnPort = sel.any && sel.isDevice && sel.portKind >= 1 && sel.portKind <= 3;
    // True with nothing selected as well, so version and address search can start from an empty
    // list. A selected entry that is neither a device nor top level blocks them.
    const bool deviceOrTop = !sel.any || sel.isDevice || sel.isTopLevel;
    CommandState s;
    const auto check = [&s](bool on) {
        s.enabled = true;
        s.checkable = true;
        s.checked = on;
    };
    switch (id) {
    case ShowVersion:
    case SearchAddresses:
        s.enabled = deviceOrTop;
        break;
    case SetAddress:
        s.enabled = deviceOnPort;
        break;
    case ReprogramBaudrate:
        s.enabled = sel.any && sel.isDevice && sel.portKind == 1;
        break;
    case ResetDevice:
        s.enabled = deviceOnPort && sel.portKind != 3;
        break;
    case TcpSearch:
    case PortSetup:
        s.enabled = true;
        break;
    case OpenWebInterface:
        s.enabled = sel.any && sel.portKind == 2;
        break;
    case CopyConfiguration:
        s.enabled = sel.any && sel.hasIdentity;
        break;
    case RewriteSame:
        check(options.m_bRewriteSame);
        break;
    case IncreaseUpdateBaud:
        check(options.m_nUpdateBaud != 0);
        break;
    case ZuxMode:
        check(options.m_bZuxMode);
        break;
    case IgnoreSerial:
        check(options.m_bIgnoreSerial);
        break;
    case HoldOpen:
        check(options.m_bHoldOpen);
        break;
    // Mode 2 greys the command out. Modes 0 and 3 show it unchecked but available, and mode 1
    // shows it checked.
    case AutoReload:
        s.checkable = true;
        s.checked = reloadMode == 1;
        s.enabled = reloadMode != 2;
        break;
    case StartScreen:
    case ServiceMode:
    case Reserved1:
    case Reserved2:
    case Reserved3:
    case About:
    case Exit:
    case NextPane:
    case PreviousPane:
        s.enabled = true;
        break;
    case FileNew:
        s.enabled = false;
        break;
    case FileOpen:
    case FileSave:
    case FileSaveAs:
    case FormatOverview:
        s.enabled = true;
        break;
    default:
        s.enabled = isDocumentCommand(id);
        break;
    }
    // The pages these commands show are the HTML view's.
    if (!services.htmlView &&
        (id == OpenWebInterface || id == CopyConfiguration || id == StartScreen))
        s.enabled = false;
    return s;
}

QString CConfigApp::webInterfaceUrl() const
{
    CDeviceList *list = attachedList();
    if (!list)
        return QString();
    list->Lock();
    const CDeviceInfo *node = list->GetSelectedDevice();
    // The name is turned into a string of its own before the list is unlocked, because the record
    // may change or vanish afterwards.
    const QString address =
        node ? addressstrings::SkipAddressPrefixes(node->GetPortName()) : QString();
    list->Unlock();
    if (!addressstrings::IsHostPort(address))
        return QString();
    // The port belongs to the device connection, not to the web interface, so everything from the
    // colon on is dropped: "gate7:2101" leaves "gate7".
    return QStringLiteral("http://") + address.section(QLatin1Char(':'), 0, 0);
}

CConfigApp::CommandState CConfigApp::commandState(int id) const
{
    // With a device list the rule reads its selection as it is now; the
    // document decides its own commands.
    CommandState s = commandRule(id, currentSelection(), m_options, m_nReloadMode, m_services);
    // The document can narrow the rule but not widen it: a command the rule has disabled, such as
    // FileNew, is not put to it.
    if (s.enabled && m_document && isDocumentCommand(id))
        s.enabled = m_document->CommandEnabled(id);
    return s;
}

bool CConfigApp::isDocumentCommand(int id)
{
    switch (id) {
    case FileNew:
    case FileOpen:
    case FileSave:
    case FileSaveAs:
    case FormatOverview:
        return true;
    default:
        // The recent-file ids form one closed range, with both ends included.
        return id >= RecentFile && id <= LastRecentFile;
    }
}

bool CConfigApp::OnCommand(int id)
{
    // Checked against the state at this moment, since the selection may have changed after the
    // menu was drawn. False means not enabled; a cancelled dialog or a refused activity still
    // counts as handled and gives true.
    if (!commandState(id).enabled)
        return false;
    MainFrameServices *frame = mainFrame();
    switch (id) {
    case ShowVersion:
        StartActivity(JobShowVersion, 0);
        break;
    case ResetDevice:
        StartActivity(JobReset, 0);
        break;
    case SearchAddresses:
    case TcpSearch:
        if (id == SearchAddresses)
            PostNotify(NotifySearchStarted, staticTextValue(SearchStatusText));
        // Either search: every entry counts as not reported until the
        // search finds it (the view counts the reported ones at its end).
        if (CDeviceList *list = attachedList()) {
            CDeviceInfo *root = list->Lock();
            root->UpdateFlags(CDeviceInfo::FlagNotReported, CDeviceInfo::FlagReported, 0);
            list->Unlock();
        }
        m_bSearchRunning = true;
        StartActivity(id == SearchAddresses ? JobBusSearch : JobTcpSearch, 0);
        break;
    case SetAddress: {
        // The dialog starts out with the default address. Cancelling it starts nothing, and
        // neither does a text for which ParseBusAddress returns 0.
        QString text = QLatin1String(DefaultNewAddress);
        if (m_addressDialog && m_addressDialog(&text)) {
            // The dialog admits only valid addresses.
            if (const quint8 address = hexaddress::ParseBusAddress(text))
                StartActivity(JobAddress, address);
        }
        break;
    }
    case ReprogramBaudrate:
        if (m_baudDialog) {
            if (const quint32 rate = baudForButton(m_baudDialog(m_options.m_bExtendedBaud)))
                StartActivity(JobBaudRate, rate);
        }
        break;
    case PortSetup: {
        // The dialog works on a copy, so cancelling it leaves the connection alone.
        Connection c = connection();
        if (m_portSetupDialog && m_portSetupDialog(&c, m_options.m_bExtendedBaud)) {
            SetConnection(c.address, c.port, c.baud);
            // Posted after the connection is set, so whoever handles the notice reads the new
            // values.
            PostNotify(NotifyPortChanged, 0);
        }
        break;
    }
    case CopyConfiguration:
        PostNotify(NotifyCopyConfiguration, 0);
        break;
    case OpenWebInterface: {
        // The device's web interface at the host of its network address.
        const QString url = webInterfaceUrl();
        if (frame && !url.isEmpty())
            frame->showCookieTestPage(url);
        break;
    }
    case RewriteSame:
        m_options.m_bRewriteSame = !m_options.m_bRewriteSame;
        break;
    case IncreaseUpdateBaud:
        // Any rate other than 0 counts as on, so with a rate given at the start the first press
        // turns the option off. The worker is then handed the whole changed option set.
        m_options.m_nUpdateBaud = m_options.m_nUpdateBaud == 0 ? 1 : 0;
        if (m_workerOptions)
            m_workerOptions(m_options);
        break;
    case ZuxMode:
        m_options.m_bZuxMode = !m_options.m_bZuxMode;
        if (m_workerOptions)
            m_workerOptions(m_options);
        break;
    case IgnoreSerial:
        m_options.m_bIgnoreSerial = !m_options.m_bIgnoreSerial;
        // An attached list is told at once; one attached later gets the current value in
        // setDeviceList.
        if (attachedList())
            attachedList()->setIgnoreSerial(m_options.m_bIgnoreSerial);
        break;
    case HoldOpen:
        m_options.m_bHoldOpen = !m_options.m_bHoldOpen;
        if (m_workerOptions)
            m_workerOptions(m_options);
        break;
    case AutoReload:
        // Switching off leads to mode 3 and not to 0, so a changed file is then asked about rather
        // than ignored.
        m_nReloadMode = m_nReloadMode == 1 ? 3 : 1;
        break;
    case ServiceMode:
        // The result is dropped on purpose: a first press that only arms the timer is a handled
        // command too.
        OnServiceMode();
        break;
    case StartScreen:
        if (frame)
            frame->showStartScreen();
        break;
    case About:
        if (frame)
            frame->showAbout();
        break;
    case Exit:
        if (frame)
            frame->closeFrame();
        break;
    case NextPane:
    case PreviousPane:
        if (frame)
            frame->focusPane(id == NextPane);
        break;
    default:
        if (isDocumentCommand(id) && m_document)
            m_document->RunCommand(id);
        // Otherwise the reserved keys, which do nothing.
        break;
    }
    return true;
}
