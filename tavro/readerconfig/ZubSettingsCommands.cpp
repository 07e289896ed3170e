/*
 * Runs the button actions of the UHF reader configuration window on two shared objects: the
 * register image held by modZub and the controls model. Data flows from the controls into the
 * image through gather before a send or a save, and from the image back into the controls through
 * showRegister after a reply or a file load. The test start builds on set and then waits for the
 * acknowledgement flag in the reader state. Questions and messages go through one helper, so the
 * actions also run without a window.
 */
#include "ZubSettingsCommands.h"

#include "CParameterFile.h"
#include "CommandSender.h"
#include "ReaderCommands.h"
#include "ReaderState.h"
#include "WaitUntil.h"
#include "modDevProps.h"
#include "modZub.h"

#include <algorithm>

namespace {

// The file dialogs of one command belong to the window; the shared
// parameter file keeps no owner after it (the window may go).
class FileDialogsOwnedBy
{
public:
    // Held as a local by save and load, so the owner is cleared on each way out, early returns
    // included.
    FileDialogsOwnedBy(CParameterFile &file, QWidget *owner)
        : m_file(file)
    {
        m_file.hwnd = owner;
    }
    ~FileDialogsOwnedBy() { m_file.hwnd = nullptr; }
    FileDialogsOwnedBy(const FileDialogsOwnedBy &) = delete;
    FileDialogsOwnedBy &operator=(const FileDialogsOwnedBy &) = delete;

private:
    CParameterFile &m_file;
};

const QString CrLf = QStringLiteral("\r\n");

// The cast to unsigned prints a negative value as its 32-bit pattern: -1 gives FFFFFFFF, not -1.
QString hexUpper(qint32 value)
{
    return QString::number(quint32(value), 16).toUpper();
}
} // namespace

ZubSettingsCommands::ZubSettingsCommands(modZub &uhf, ZubSettingsModel &model,
                                         ReaderCommands &commands, CommandSender &sender,
                                         CParameterFile &file, Services services)
    : m_uhf(uhf)
    , m_model(model)
    , m_commands(commands)
    , m_sender(sender)
    , m_file(file)
    , m_services(std::move(services))
{}

ReaderState &ZubSettingsCommands::state()
{
    return m_sender.state();
}

// Without a presenter the answer is the style's default button, so callers that ask a question
// must choose the default with that case in mind.
int ZubSettingsCommands::box(const QString &text, const QString &title, int style)
{
    return m_services.presenter ? m_services.presenter(text, title, style)
                                : MsgBox::defaultButtonCode(style);
}

bool ZubSettingsCommands::acceptedDeviceType(qint32 deviceType)
{
    const auto set = modDevProps::olderUhfSet();
    return std::find(set.begin(), set.end(), deviceType) != set.end();
}

void ZubSettingsCommands::showRegister()
{
    m_model.show(m_uhf.zub(), state().identity.deviceType, m_services.powerSetting);
    if (m_services.refresh)
        m_services.refresh();
}

// Returns once the request is handed over; the controls still show the old values until the reply
// leads to showRegister.
void ZubSettingsCommands::get()
{
    m_commands.readConfiguration();
}

bool ZubSettingsCommands::set()
{
    // The image takes the control values before the send and keeps them even if the send fails.
    m_model.gather(m_uhf.zub());
    return m_uhf.sendZubConfiguration();
}

bool ZubSettingsCommands::reset()
{
    // The second button, No, is the default, so a reflex press of Enter does not reset the reader.
    if (box(QStringLiteral("Reset to factory settings ?"), QString(),
            MsgBox::YesNoCancel | MsgBox::Question | MsgBox::DefaultButton2) != MsgBox::Yes)
        return false;
    m_commands.resetToFactorySettings();
    return true;
}

bool ZubSettingsCommands::testStart()
{
    ReaderState &s = state();
    s.readerTestActive = true;
    // Must be cleared before the send: a flag left over from an earlier SET would end the wait at
    // once and pass for this one's acknowledgement.
    s.flags.configAcknowledged = false;
    set();
    if (m_services.busyCursor)
        m_services.busyCursor(true);
    // The wait also ends when the program closes, on timeout or on cancel, so the flag itself is
    // tested again below instead of the wait's result.
    waitUntil([&s] { return s.flags.configAcknowledged || s.appClosing; }, TestAckTimeoutMs,
              m_services.cancel, m_services.clock);
    if (m_services.busyCursor)
        m_services.busyCursor(false);
    if (!s.flags.configAcknowledged) {
        // Nothing runs: later acknowledgements are reported again.
        s.readerTestActive = false;
        box(QStringLiteral("error setting configuration"), QString(), MsgBox::OkOnly);
        return false;
    }
    if (m_services.readerTest)
        m_services.readerTest->start();
    return m_sender.sendBusCommand(ReaderCommands::CmdReaderTest, {});
}

bool ZubSettingsCommands::save()
{
    const auto description =
        m_services.inputText
            ? m_services.inputText(
                  QStringLiteral("Enter description/comment for current configuration"),
                  QStringLiteral("save configuration"))
            : std::nullopt;
    // Only a missing text aborts; an empty description is accepted. A service that is not set
    // counts as Cancel.
    if (!description) {
        box(QStringLiteral("operation aborted"), QString(), MsgBox::Information);
        return false;
    }
    // The file is written from the image, so edits still in the controls must be gathered first.
    // They stay in the image even if the file dialog is then cancelled.
    m_model.gather(m_uhf.zub());
    const FileDialogsOwnedBy owned(m_file, m_services.owner);
    m_file.saveFileDialogTitle = QLatin1String(SaveTitle);
    m_file.wrDescription = *description;
    m_file.parameterClass = &m_uhf.zub();
    if (!m_file.saveParameters(true))
        return false;
    box(QStringLiteral("configuration saved in ") + m_file.Filename(), QString(),
        MsgBox::Information);
    return true;
}

int ZubSettingsCommands::load()
{
    const QString title = QLatin1String(LoadTitle);
    const FileDialogsOwnedBy owned(m_file, m_services.owner);
    m_file.errorBoxTitle = title;
    m_file.loadFileDialogTitle = title;
    m_file.parameterClass = &m_uhf.zub();
    if (!m_file.getFilenameOpen(true))
        return -1;
    // Both header checks and the question come before loadParameters, so a refused file leaves the
    // image and the controls as they were.
    if (!acceptedDeviceType(m_file.rdDeviceType)) {
        box(QStringLiteral("wrong device type (") + hexUpper(m_file.rdDeviceType) +
                QLatin1Char(')'),
            title, MsgBox::OkOnly | MsgBox::Critical);
        return -1;
    }
    // The versions must be equal; a file from an older or a newer firmware is refused alike.
    if (m_file.rdFirmwareVersion != state().identity.firmwareVersion) {
        box(QStringLiteral("wrong firmware version (") + hexUpper(m_file.rdFirmwareVersion) +
                QLatin1Char(')'),
            title, MsgBox::OkOnly | MsgBox::Critical);
        return -1;
    }
    QString text = m_file.rdDescription.isEmpty()
                       ? QStringLiteral("There is no description for this file.") + CrLf
                       : QStringLiteral("The description for this configuration is :") + CrLf +
                             CrLf + m_file.rdDescription + CrLf;
    text += CrLf + CrLf + CrLf + QStringLiteral("Do you want to load this configuration ?") + CrLf +
            CrLf;
    if (box(text, QLatin1String(ConfirmLoadTitle), MsgBox::YesNoCancel | MsgBox::Question) !=
        MsgBox::Yes)
        return -1;
    const qint32 count = m_file.loadParameters(false);
    showRegister();
    // Must follow showRegister, which clears the modified mark: the loaded values are not in the
    // reader yet. The second refresh lets the window pick up the mark.
    m_model.markModified();
    if (m_services.refresh)
        m_services.refresh();
    if (count != 0)
        box(QString::number(count) + QStringLiteral(" values have been loaded.") + CrLf + CrLf +
                CrLf +
                QStringLiteral("Use button <SET configuration> to apply changes to the reader.") +
                CrLf + CrLf + CrLf,
            QLatin1String(LoadedTitle), MsgBox::Information);
    // 0 means the file was accepted but gave no values; -1 is kept for refusal and cancel.
    return count;
}
