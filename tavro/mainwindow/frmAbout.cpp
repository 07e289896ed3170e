/*
 * Builds a modeless-agnostic information dialog around one list widget: the list is filled from
 * InstallInfo, and the clipboard text is later made from the rows it holds at that moment, so a
 * copy follows what the user sees. The constructor wires the buttons and ends by filling the short
 * list. Mouse gestures without a button of their own run through eventFilter: a right click on OK
 * opens the copy menu, Shift+Ctrl with a right click on the icon refills the list in full, and
 * Shift+Ctrl with a double click on a row shows that file's properties.
 */
#include "frmAbout.h"

#include "AnsiCodec.h"
#include "InstallInfo.h"
#include "ProgramTitle.h"
#include "StandardIcons.h"
#include "TavroApp.h"
#include "UserPaths.h"
#include "modApiWidgets.h"
#include "modFileVersion.h"
#include "version.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// Settings files are bounded like every other read of them.
constexpr qint64 MaxSettingsBytes = 16 * 1024 * 1024;
} // namespace

frmAbout::frmAbout(TavroApp &app, bool usbMenuEnabled, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_app(app)
    , m_usbMenuEnabled(usbMenuEnabled)
    , m_icon(new QLabel(this))
    , m_list(new QListWidget(this))
    , m_ok(new QPushButton(QStringLiteral("OK"), this))
    , m_popup(new QMenu(this))
{
    setObjectName(QStringLiteral("frmAbout"));
    // The flag follows the life of the object, not its visibility: set here and cleared in the
    // destructor. A dialog that is closed but not yet destroyed still counts as loaded.
    m_app.aboutBoxLoaded = true;
    setWindowTitle(QStringLiteral("Info about %1").arg(programTitle()));

    m_icon->setObjectName(QStringLiteral("Image2"));
    m_icon->setPixmap(standardicons::icon(style(), QStyle::SP_ComputerIcon).pixmap(48, 48));
    // A QLabel has no clicked signal, so the icon's mouse releases are caught in eventFilter.
    m_icon->installEventFilter(this);
    auto *title = new QLabel(programTitle(), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont(QStringLiteral("Arial"));
    titleFont.setPointSizeF(14.25);
    titleFont.setBold(true);
    title->setFont(titleFont);
    auto *versionLabel = new QLabel(
        QStringLiteral("Version ") + version(m_app.fileVersionText).versionString(), this);
    versionLabel->setObjectName(QStringLiteral("lblVersion"));
    auto *description = new QLabel(
        QStringLiteral("Demonstration, test and service program for the readers of Tarnell "
                       "electronic."),
        this);
    description->setObjectName(QStringLiteral("lblDescription"));
    description->setWordWrap(true);
    description->setToolTip(QString::number(255));
    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("uc3DLinie"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto *label1 = new QLabel(QStringLiteral("Installed components:"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    m_list->setObjectName(QStringLiteral("lbInstallInfos"));
    m_list->installEventFilter(this);
    // Qt delivers a scroll area's mouse events to its viewport, so the double click on a row is
    // seen through this filter. eventFilter compares against the viewport for the same reason.
    m_list->viewport()->installEventFilter(this);

    auto *copy = new QPushButton(QStringLiteral("&Copy Info"), this);
    copy->setObjectName(QStringLiteral("cmdCopyInfo"));
    copy->setToolTip(QStringLiteral("Copy information to clipboard"));
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_ok->setToolTip(QStringLiteral("close this window"));
    m_ok->setDefault(true);
    m_ok->installEventFilter(this);
    auto *sysInfo = new QPushButton(QStringLiteral("&System Info"), this);
    sysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    sysInfo->setToolTip(QStringLiteral("start MSINFO32"));
    QAction *popupCopy = m_popup->addAction(QStringLiteral("Copy installation info to clipboard"));
    connect(popupCopy, &QAction::triggered, this, [this] { copyInstallInfo(); });
    connect(copy, &QPushButton::clicked, this, [this] { copyInstallInfo(); });
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(sysInfo, &QPushButton::clicked, this, &frmAbout::StartSysInfo);

    auto *head = new QHBoxLayout;
    head->addWidget(m_icon);
    auto *titles = new QVBoxLayout;
    titles->addWidget(title);
    titles->addWidget(versionLabel);
    head->addLayout(titles, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(copy);
    buttons->addStretch(1);
    buttons->addWidget(sysInfo);
    buttons->addWidget(m_ok);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(description);
    layout->addWidget(line);
    layout->addWidget(label1);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    resize(460, 340);

    // This comes last because it writes into m_list; the dialog opens with the short list.
    showInstallInfos(false);
}

frmAbout::~frmAbout()
{
    m_app.aboutBoxLoaded = false;
}

void frmAbout::showInstallInfos(bool full)
{
    InstallInfo::Inputs in;
    in.stelvaneAvailable = m_app.stelvaneAvailable;
    in.stelvanePath = m_app.stelvanePath;
    in.usbMenuEnabled = m_usbMenuEnabled;
    in.full = full;
    // The USB library is asked for its version only when it was initialised or the full list is
    // wanted; otherwise the field keeps the default that Inputs gives it.
    if (m_usbMenuEnabled || full)
        in.usbLibraryVersion = m_app.sarn.usbLibVersion();
    // Clearing first lets the method run again: the full list replaces the short one instead of
    // being added below it.
    m_list->clear();
    const auto lines = InstallInfo::showInstallInfos(
        in, [](const QString &path) { return modFileVersion::getFileVersionText(path); });
    for (const InstallInfo::Line &line : lines) {
        // Giving the list as parent appends the item and hands its ownership to the list, so
        // clear() deletes it.
        auto *item = new QListWidgetItem(line.text, m_list);
        // The double click in eventFilter reads this value back to decide where the row's file
        // path comes from.
        item->setData(Qt::UserRole, line.itemData);
    }
}

QString frmAbout::copyInstallInfo()
{
    QStringList lines;
    for (int i = 0; i < m_list->count(); ++i)
        lines << m_list->item(i)->text();
    const QString settingsPath = m_app.iniFile.resolvedPath();
    QString settingsText;
    QFile file(settingsPath);
    // A settings file that can't be opened leaves settingsText empty, and the copy still goes
    // ahead with the path and the rows. At most 16777216 bytes are read; the rest of a longer file
    // is left out.
    if (file.open(QIODevice::ReadOnly))
        settingsText = ansi::toText(file.read(MaxSettingsBytes));
    const QString text = InstallInfo::copyInstallInfo(
        userpaths::programName(), version(m_app.fileVersionText).versionString(),
        userpaths::programDir(), lines, settingsPath, settingsText);
    QApplication::clipboard()->setText(text);
    return text;
}

void frmAbout::StartSysInfo()
{
    // The machine-wide store may name a system information tool, as a
    // command or as the folder that holds it. Started without a shell.
    const RegistryStore::Value path = m_app.registry.machineValue(
        QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"), QStringLiteral("PATH"));
    // The whole value is taken as the program name and is not split at blanks, so a path with
    // spaces works. startDetached returns false when the start fails, and the search then goes on
    // with the folder entry.
    if (!path.text.isEmpty() && QProcess::startDetached(path.text, {}))
        return;
    const RegistryStore::Value folder = m_app.registry.machineValue(
        QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location"), QStringLiteral("MSINFO"));
    if (!folder.text.isEmpty()) {
        const QString program = folder.text + QStringLiteral("/MSINFO32.EXE");
        // The file is checked before the start, so a stale folder entry leads to the message
        // below.
        if (QFileInfo(program).isFile() && QProcess::startDetached(program, {}))
            return;
    }
    QMessageBox::information(this, programTitle(),
                             QStringLiteral("Systeminformation not available"));
}

// Returning true ends the event here, so the watched widget doesn't see it; anything not handled
// goes on to QDialog.
bool frmAbout::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const Qt::KeyboardModifiers mods = mouse->modifiers();
        // The comparison is exact: a right click on OK with any modifier held opens no menu.
        if (watched == m_ok && mouse->button() == Qt::RightButton && mods == Qt::NoModifier) {
            m_popup->popup(mouse->globalPosition().toPoint());
            return true;
        }
        // These are bit tests, so both keys must be held but a further one, such as Alt, does no
        // harm.
        if (watched == m_icon && mouse->button() == Qt::RightButton && (mods & Qt::ShiftModifier) &&
            (mods & Qt::ControlModifier)) {
            showInstallInfos(true);
            return true;
        }
    }
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const Qt::KeyboardModifiers mods = mouse->modifiers();
        QListWidgetItem *item = m_list->currentItem();
        // currentItem() is null when no row is current, for example in an empty list, and the
        // event then passes on.
        if (item && (mods & Qt::ShiftModifier) && (mods & Qt::ControlModifier)) {
            // Rows marked StelvaneItemData take the path from the application. For the others the
            // path is the text before the first tab: "a.dll", tab, "1.2" gives "a.dll", and a row
            // without a tab gives its whole text.
            const QString path = item->data(Qt::UserRole).toInt() == InstallInfo::StelvaneItemData
                                     ? m_app.stelvanePath
                                     : item->text().section(u'\t', 0, 0);
            modApiWidgets::showFileProperties(path, this);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
