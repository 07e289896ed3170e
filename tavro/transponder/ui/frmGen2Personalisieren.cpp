/*
 * Collects what to write and lock on an EPC class1 gen2 tag, shows the result as a summary and
 * sends it to the reader. Both pages work on the one job in tagOps: frmGen2Personalisieren edits a
 * private copy and stores it in commitJob, while frmWriteGen2Personalisation reads and changes the
 * stored job directly. Each page runs its callback, continued or back, only after it has finished
 * itself. frmLockStatusDialog is the modal question for the lock option of a single area. After a
 * successful write the numbers in the job are stepped and the page stays open for the next tag.
 */
#include "frmGen2Personalisieren.h"

#include "BusyInfoWindow.h"
#include "CSender.h"
#include "CommandSender.h"
#include "ModFehlerAnzeigen.h"
#include "ReaderState.h"
#include "SendWait.h"
#include "StandardIcons.h"
#include "TransponderUi.h"
#include "Windows.h"
#include "ucByteEingabe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace transponder;

namespace {

const QString Gen2Name = QStringLiteral("EPC class1 gen2");
const QString SequenceEditorSection = QStringLiteral("WRITEEPCGEN2WINDOW");
const QString AutoRefreshKey = QStringLiteral("autoRefreshSerialNumbers");
const QString BusyCaption = QStringLiteral("sending data to reader");
const QString PresentText = QStringLiteral("make sure that a transponder is present !");
constexpr int LockPictureSize = 16;
// A user memory block has two bytes. The input is made for the largest block count, and
// setCountEnabled later narrows it to the chosen one.
constexpr int UserBytesShown = 2 * MaxUserBlocks;

// The pictures of options 2 and 3.
QPixmap lockPicture(const QWidget *w, qint16 option)
{
    if (option == LockPasswordProtected)
        return standardicons::icon(w->style(), QStyle::SP_MessageBoxWarning)
            .pixmap(LockPictureSize);
    if (option == LockPermanentlyLocked)
        return standardicons::icon(w->style(), QStyle::SP_MessageBoxCritical)
            .pixmap(LockPictureSize);
    return QPixmap();
}

// The input has no parent yet; the layout it is added to gives it one and with it an owner.
ucByteEingabe *byteInput(int count, int columns)
{
    auto *input = new ucByteEingabe;
    input->setCount(qint16(count));
    input->setColumns(qint16(columns));
    input->setEnabled(true);
    return input;
}

// The item data holds the numbering mode, so the order of the entries is free to change. A mode
// that is not in the list gives index -1 and an empty selection.
void fillNumberingCombo(QComboBox *combo, qint16 mode)
{
    combo->clear();
    combo->addItem(QStringLiteral("do not change this number"), NumberingKeep);
    combo->addItem(QStringLiteral("increment this number (+1)"), NumberingIncrement);
    combo->addItem(QStringLiteral("decrement this number (-1)"), NumberingDecrement);
    combo->setCurrentIndex(combo->findData(mode));
}

// Shows bytes in an input; an empty array leaves it as it was.
void letBytes(ucByteEingabe *input, const QByteArray &bytes)
{
    if (!bytes.isEmpty())
        input->LetBytes(bytes);
}

QFrame *sunkenLine()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// readAndWrite chooses the wording in the lock dialog. It is true for the two passwords, where a
// lock also stops reading; for the other areas a lock only stops writing.
struct LockRowText
{
    const char *caption;
    bool readAndWrite;
};
// Indexed by lock row, in the order EPC, TID, access, kill, user. The pointer tables in lockChange
// and lockOptionOf use the same order, so a new or moved row has to change in all three.
constexpr LockRowText LockRowTexts[] = {
    {"choose lock status for EPC (including PC)", false},
    {"choose lock status for TID", false},
    {"choose lock status for access password", true},
    {"choose lock status for kill password", true},
    {"choose lock status for user memory", false},
};

} // namespace

// ---- Lock dialog ---------------------------------------------------------------

frmLockStatusDialog::frmLockStatusDialog(bool readAndWrite, const QString &caption, QWidget *parent)
    : QDialog(parent)
    , OKButton(new QPushButton(QStringLiteral("Ok")))
    , CancelButton(new QPushButton(QStringLiteral("Cancel")))
{
    transponderui::setUpDialog(this, QStringLiteral("frmLockStatusDialog"), caption);
    OptionButtonLock[0] = new QRadioButton(QStringLiteral("&unlocked"));
    OptionButtonLock[1] = new QRadioButton(QStringLiteral("&permanently unlocked"));
    OptionButtonLock[2] = new QRadioButton(
        (readAndWrite ? QStringLiteral("only readable and writeable from secured state")
                      : QStringLiteral("only writeable from secured state")) +
        QStringLiteral("\r\n&access password protected"));
    OptionButtonLock[3] = new QRadioButton(
        readAndWrite ? QStringLiteral("not readable or writeable\r\npermamently &locked")
                     : QStringLiteral("not writeable\r\npermamently locked"));
    auto *layout = new QGridLayout(this);
    // The index is also the option code that is stored and returned. Option i sits in grid row 2 *
    // i with a line below it in row 2 * i + 1; option 3 is in row 6 and has no line, which leaves
    // row 8 free for the buttons.
    for (int i = 0; i < 4; ++i) {
        layout->addWidget(OptionButtonLock[i], 2 * i, 0);
        if (i >= LockPasswordProtected) {
            auto *picture = new QLabel;
            picture->setPixmap(lockPicture(this, qint16(i)));
            layout->addWidget(picture, 2 * i, 1);
        }
        if (i < 3)
            layout->addWidget(sunkenLine(), 2 * i + 1, 0, 1, 2);
        OptionButtonLock[i]->installEventFilter(this);
        // clicked comes from the operator and not from setChecked, so setLockOption can set the
        // buttons without running this handler.
        connect(OptionButtonLock[i], &QRadioButton::clicked, this, [this, i] {
            m_lockOption = qint16(i);
            showChosen();
        });
    }
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    buttons->addStretch();
    layout->addLayout(buttons, 8, 0, 1, 2);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    OKButton->setDefault(true);
    // The caller looks at confirmed and not at the result of exec(), so each path that accepts has
    // to set it first. Here that is the Ok button, in eventFilter the double click.
    connect(OKButton, &QPushButton::clicked, this, [this] {
        confirmed = true;
        accept();
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Selects an option from code, before the dialog is shown or on a double click.
void frmLockStatusDialog::setLockOption(qint16 option)
{
    m_lockOption = option;
    for (int i = 0; i < 4; ++i) {
        // An auto-exclusive radio button refuses to be unchecked while it is the chosen one of its
        // group. Exclusivity is therefore lifted around setChecked, so that an option outside 0 to
        // 3, such as -1, leaves all four buttons clear.
        OptionButtonLock[i]->setAutoExclusive(false);
        OptionButtonLock[i]->setChecked(i == option);
        OptionButtonLock[i]->setAutoExclusive(true);
    }
    showChosen();
}

// Marks the chosen option in bold and sets the others back to normal, so it has to run after each
// change of m_lockOption.
void frmLockStatusDialog::showChosen()
{
    for (int i = 0; i < 4; ++i) {
        QFont font = OptionButtonLock[i]->font();
        font.setBold(i == m_lockOption);
        OptionButtonLock[i]->setFont(font);
    }
}

// A double click on an option chooses it and confirms in one step, as a click followed by Ok
// would. The event is consumed, so the radio button does not handle it as well; other events go on
// to the base class.
bool frmLockStatusDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick)
        for (int i = 0; i < 4; ++i)
            if (watched == OptionButtonLock[i]) {
                setLockOption(qint16(i));
                confirmed = true;
                accept();
                return true;
            }
    return QDialog::eventFilter(watched, event);
}

// ---- Job dialog ----------------------------------------------------------------

frmGen2Personalisieren::frmGen2Personalisieren(const TransponderServices &services, QWidget *parent)
    : QDialog(parent)
    , lblInfo(new QLabel)
    , ucByteEingabeEPC(byteInput(EpcBytes, EpcBytes))
    , ucByteEingabePC(byteInput(PcBytes, PcBytes))
    , ucByteEingabeAccessPassword(byteInput(gen2::PasswordLength, gen2::PasswordLength))
    , ucByteEingabeKillPassword(byteInput(gen2::PasswordLength, gen2::PasswordLength))
    , ucByteEingabeUser(byteInput(UserBytesShown, MaxUserBlocks))
    , ComboBoxIncDecEpc(new QComboBox)
    , ComboBoxIncDecUser(new QComboBox)
    , ComboBoxNumberOfBlocks(new QComboBox)
    , lblTID(new QLabel(QStringLiteral("&TID")))
    , ButtonOk(new QPushButton(QStringLiteral("&Continue >>")))
    , ButtonCancel(new QPushButton(QStringLiteral("Cancel")))
    , m_services(services)
    , m_job(services.tagOps->gen2Job)
{
    transponderui::setUpDialog(this, QStringLiteral("frmGen2Personalisieren"),
                               Gen2Name + QStringLiteral(" Transponder Personalization"));
    // lockButtonClicked asks for the option through this function. An empty result means the
    // dialog was not confirmed, and the row then keeps the option it had.
    chooseLockOption = [this](int row, qint16 option) -> std::optional<qint16> {
        frmLockStatusDialog dialog(LockRowTexts[row].readAndWrite,
                                   QString::fromLatin1(LockRowTexts[row].caption), this);
        dialog.setLockOption(option);
        dialog.exec();
        if (!dialog.confirmed)
            return std::nullopt;
        return dialog.lockOption();
    };
    lblInfo->setAlignment(Qt::AlignCenter);
    lblInfo->setAutoFillBackground(true);
    lblInfo->setStyleSheet(QStringLiteral("background: palette(base); color: blue; padding: 8px"));
    lblInfo->setText(QStringLiteral("Enter all data you want to write to an ") + Gen2Name +
                     QStringLiteral(" transponder") +
                     QStringLiteral("  (NOTE : Set device to trigger mode)"));

    // Rows are matched by position: this table, inputs, the flags in the toggled handler and
    // writes in showJob all list EPC, PC, access password, kill password, user memory. A change of
    // order has to be made in all of them and in the Write constants.
    const struct
    {
        const char *caption;
        const char *tip;
    } writeTexts[WriteRows] = {
        {"&EPC", "Electronic Product Code (Block 66-71)"},
        {"&PC", "Protocol Control (Block 65)"},
        {"&access password", "Access password (Block 2-3)"},
        {"&kill password", "Kill password (Block 0-1)"},
        {"user &memory", "User memory (Block 192...)"},
    };
    ucByteEingabe *inputs[WriteRows] = {ucByteEingabeEPC, ucByteEingabePC,
                                        ucByteEingabeAccessPassword, ucByteEingabeKillPassword,
                                        ucByteEingabeUser};
    for (int i = 0; i < WriteRows; ++i) {
        CheckBoxWrite[i] = new QCheckBox(QString::fromLatin1(writeTexts[i].caption));
        CheckBoxWrite[i]->setToolTip(QString::fromLatin1(writeTexts[i].tip));
        fraEPC[i] = new QFrame;
        auto *row = new QHBoxLayout(fraEPC[i]);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(inputs[i]);
        if (i == WriteEpc) {
            row->addWidget(new QLabel(QStringLiteral("after successfull write :")));
            row->addWidget(ComboBoxIncDecEpc);
        } else if (i == WriteUser) {
            auto *blocks = new QLabel(QStringLiteral("&Blocks to write"));
            blocks->setBuddy(ComboBoxNumberOfBlocks);
            row->addWidget(blocks);
            row->addWidget(ComboBoxNumberOfBlocks);
            row->addWidget(new QLabel(QStringLiteral("after successfull write :")));
            row->addWidget(ComboBoxIncDecUser);
        }
        row->addStretch();
        // Ticking changes only m_job, the private copy. Cancel therefore leaves the shared job as
        // it was.
        connect(CheckBoxWrite[i], &QCheckBox::toggled, this, [this, i](bool on) {
            bool *flags[WriteRows] = {&m_job.epcWrite, &m_job.pcWrite, &m_job.accessWrite,
                                      &m_job.killWrite, &m_job.userWrite};
            *flags[i] = on;
            fraEPC[i]->setEnabled(on);
            updateContinueButton();
        });
    }
    lblTID->setToolTip(QStringLiteral("Transponder Identification (Block 128-129)"));
    for (int i = 0; i < LockRows; ++i) {
        CheckBoxLockStatus[i] = new QCheckBox(QStringLiteral("change lock status"));
        ButtonLockOption[i] = new QPushButton;
        ButtonLockOption[i]->setToolTip(QStringLiteral("Click to change lock status"));
        ButtonLockOption[i]->setMinimumWidth(160);
        imgLock[i] = new QLabel;
        imgLock[i]->setFixedSize(LockPictureSize, LockPictureSize);
        connect(CheckBoxLockStatus[i], &QCheckBox::toggled, this, [this, i](bool on) {
            ButtonLockOption[i]->setEnabled(on);
            imgLock[i]->setVisible(on);
            lockChange(i) = on;
            updateContinueButton();
        });
        connect(ButtonLockOption[i], &QPushButton::clicked, this,
                [this, i] { lockButtonClicked(i); });
    }
    // Alt+T reaches the TID's lock row.
    lblTID->setBuddy(CheckBoxLockStatus[LockTid]);
    // Filled before the handler is connected. The first item added to an empty combo box becomes
    // current by itself, and a connected handler would then overwrite the loaded userBlockCount
    // with 1.
    for (int n = 1; n <= MaxUserBlocks; ++n)
        ComboBoxNumberOfBlocks->addItem(QString::number(n), n);
    connect(ComboBoxNumberOfBlocks, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0)
            return;
        m_job.userBlockCount = qint16(ComboBoxNumberOfBlocks->itemData(index).toInt());
        // Two bytes a block: with 3 blocks chosen, 6 bytes of the input are enabled.
        ucByteEingabeUser->setCountEnabled(qint16(2 * m_job.userBlockCount));
    });
    // activated fires only for a choice by the operator, so filling this box in showJob does not
    // write back into the job.
    connect(ComboBoxIncDecEpc, &QComboBox::activated, this, [this](int index) {
        m_job.epcNumbering = qint16(ComboBoxIncDecEpc->itemData(index).toInt());
    });
    connect(ComboBoxIncDecUser, &QComboBox::activated, this, [this](int index) {
        m_job.userNumbering = qint16(ComboBoxIncDecUser->itemData(index).toInt());
    });

    // Layout: each area's write row on the left, its lock row on the right.
    auto *grid = new QGridLayout(this);
    grid->addWidget(lblInfo, 0, 0, 1, 4);
    const auto lockRow = [&](int gridRow, int lock) {
        grid->addWidget(CheckBoxLockStatus[lock], gridRow, 2);
        auto *button = new QHBoxLayout;
        button->addWidget(ButtonLockOption[lock]);
        button->addWidget(imgLock[lock]);
        grid->addLayout(button, gridRow, 3);
    };
    // r is the current grid row and is captured by reference; writeRow leaves it alone and the r++
    // of the last call in a row moves on. EPC is in row 1, PC in 2, access password in 4, kill
    // password in 6, TID in 8, user memory in 10 and the buttons in 11, with lines between the
    // groups.
    int r = 1;
    const auto writeRow = [&](int write) {
        grid->addWidget(CheckBoxWrite[write], r, 0);
        grid->addWidget(fraEPC[write], r, 1);
    };
    writeRow(WriteEpc);
    lockRow(r++, LockEpc);
    writeRow(WritePc);
    // PC has no lock row of its own because the EPC lock covers it, so the row is advanced by
    // hand. TID is the opposite case: it can be locked but not written, and a label stands where
    // the tick box would be.
    ++r;
    grid->addWidget(sunkenLine(), r++, 0, 1, 4);
    writeRow(WriteAccess);
    lockRow(r++, LockAccess);
    grid->addWidget(sunkenLine(), r++, 0, 1, 4);
    writeRow(WriteKill);
    lockRow(r++, LockKill);
    grid->addWidget(sunkenLine(), r++, 0, 1, 4);
    grid->addWidget(lblTID, r, 0);
    lockRow(r++, LockTid);
    grid->addWidget(sunkenLine(), r++, 0, 1, 4);
    writeRow(WriteUser);
    lockRow(r++, LockUser);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    grid->addLayout(buttons, r, 0, 1, 4);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    ButtonOk->setDefault(true);
    ButtonOk->setEnabled(false);
    connect(ButtonOk, &QPushButton::clicked, this, &frmGen2Personalisieren::commitJob);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Comes last because its setChecked calls run the handlers above, and updateContinueButton
    // reads both arrays of tick boxes, which must be complete by then.
    showJob();
}

// Returns a reference into m_job, so the same call serves to read the flag and to set it. The row
// is not checked and must lie between 0 and LockRows - 1.
bool &frmGen2Personalisieren::lockChange(int row)
{
    bool *flags[LockRows] = {&m_job.epcLockChange, &m_job.tidLockChange, &m_job.accessLockChange,
                             &m_job.killLockChange, &m_job.userLockChange};
    return *flags[row];
}

qint16 &frmGen2Personalisieren::lockOptionOf(int row)
{
    qint16 *options[LockRows] = {&m_job.epcLockOption, &m_job.tidLockOption,
                                 &m_job.accessLockOption, &m_job.killLockOption,
                                 &m_job.userLockOption};
    return *options[row];
}

// Copies m_job into the controls. Changing a control runs its handler, which writes the same value
// back.
void frmGen2Personalisieren::showJob()
{
    // The block list starts at 1, so a count of 0 would match no entry.
    if (m_job.userBlockCount == 0)
        m_job.userBlockCount = 1;
    // currentIndexChanged fires only on a real change. The list already stands at index 0 after
    // filling, so a job with 1 block would raise nothing and setCountEnabled would not run. Going
    // through -1, which the handler ignores, forces the signal.
    ComboBoxNumberOfBlocks->setCurrentIndex(-1);
    ComboBoxNumberOfBlocks->setCurrentIndex(ComboBoxNumberOfBlocks->findData(m_job.userBlockCount));
    const bool writes[WriteRows] = {m_job.epcWrite, m_job.pcWrite, m_job.accessWrite,
                                    m_job.killWrite, m_job.userWrite};
    for (int i = 0; i < WriteRows; ++i) {
        CheckBoxWrite[i]->setChecked(writes[i]);
        // Set here as well as in the toggled handler: a new box is already clear, so
        // setChecked(false) raises no signal and the frame would stay enabled. The lock rows below
        // need the same for their button and picture.
        fraEPC[i]->setEnabled(writes[i]);
    }
    for (int i = 0; i < LockRows; ++i) {
        const bool on = lockChange(i);
        CheckBoxLockStatus[i]->setChecked(on);
        ButtonLockOption[i]->setEnabled(on);
        imgLock[i]->setVisible(on);
        // showLockOption ignores an option outside its range, so a valid caption is put in first
        // and the button is not left blank.
        ButtonLockOption[i]->setText(lockButtonCaption(LockUnlocked));
        showLockOption(i, lockOptionOf(i));
    }
    fillNumberingCombo(ComboBoxIncDecEpc, m_job.epcNumbering);
    fillNumberingCombo(ComboBoxIncDecUser, m_job.userNumbering);
    letBytes(ucByteEingabeEPC, m_job.epcData);
    letBytes(ucByteEingabePC, m_job.pcData);
    letBytes(ucByteEingabeAccessPassword, m_job.accessData);
    letBytes(ucByteEingabeKillPassword, m_job.killData);
    letBytes(ucByteEingabeUser, m_job.userData);
    if (m_services.tagOps->epcInputAscii)
        ucByteEingabeEPC->setShowAscii(true);
    updateContinueButton();
}

void frmGen2Personalisieren::showLockOption(int row, qint16 option)
{
    if (option < LockUnlocked || option > LockPermanentlyLocked)
        return;
    ButtonLockOption[row]->setText(lockButtonCaption(option));
    imgLock[row]->setPixmap(lockPicture(this, option));
}

void frmGen2Personalisieren::lockButtonClicked(int row)
{
    if (chooseLockOption)
        if (const std::optional<qint16> option = chooseLockOption(row, lockOptionOf(row))) {
            // lockOptionOf gives a reference, so this stores the new option in m_job before the
            // button shows it.
            lockOptionOf(row) = *option;
            showLockOption(row, *option);
        }
    updateContinueButton();
}

// Continue needs at least one ticked area, either to write or to lock; a job with neither has
// nothing to send.
void frmGen2Personalisieren::updateContinueButton()
{
    bool any = false;
    for (QCheckBox *box : CheckBoxWrite)
        any = any || box->isChecked();
    for (QCheckBox *box : CheckBoxLockStatus)
        any = any || box->isChecked();
    ButtonOk->setEnabled(any);
}

void frmGen2Personalisieren::commitJob()
{
    // Every area's bytes, ticked or not.
    m_job.epcData = ucByteEingabeEPC->GetBytes();
    m_job.pcData = ucByteEingabePC->GetBytes();
    m_job.accessData = ucByteEingabeAccessPassword->GetBytes();
    m_job.killData = ucByteEingabeKillPassword->GetBytes();
    // Cut to the chosen blocks, because the input holds bytes for the largest count: with 3 blocks
    // only the first 6 bytes are kept. The summary on the write page shows this data as it stands.
    m_job.userData = ucByteEingabeUser->GetBytes().left(2 * m_job.userBlockCount);
    // The shared job has to be complete before continued runs, since the write page takes its
    // summary and password from it while it is being constructed.
    m_services.tagOps->gen2Job = m_job;
    // Copied to a local, so that the call after accept() does not depend on a member of a dialog
    // that has already finished.
    const std::function<void()> next = continued;
    accept();
    if (next)
        next();
}

void frmGen2Personalisieren::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    transponderui::restorePlacement(m_services, this, PlacementSection);
}

// accept() and reject() both end in done(), so this covers Continue, Cancel and Esc.
void frmGen2Personalisieren::done(int result)
{
    // The keep-open box is never shown: the position is not stored.
    transponderui::savePlacement(m_services, this, PlacementSection, false);
    QDialog::done(result);
}

// ---- Write page ----------------------------------------------------------------

frmWriteGen2Personalisation::frmWriteGen2Personalisation(const TransponderServices &services,
                                                         QWidget *parent)
    : QDialog(parent)
    , lblInfo(new QLabel)
    , textDaten(new QTextEdit)
    , CheckBoxUseTransponderPassword(new QCheckBox(QStringLiteral("&use password :")))
    , ucByteEingabeTransponderPassword(byteInput(gen2::PasswordLength, gen2::PasswordLength))
    , cbSerialNumber(new QComboBox)
    , cmdRefresh(new QPushButton(QStringLiteral("Refresh List")))
    , chkAutoRefresh(new QCheckBox(QStringLiteral("auto refresh")))
    , ButtonBack(new QPushButton(QStringLiteral("<< Back to Data Input Window")))
    , cmdOk(new QPushButton(QStringLiteral("&Write!")))
    , cmdCancel(new QPushButton(QStringLiteral("Cancel")))
    , m_services(services)
{
    transponderui::setUpDialog(this, QStringLiteral("frmWriteGen2Personalisation"),
                               QStringLiteral("Write Data to ") + Gen2Name +
                                   QStringLiteral(" Transponder"));
    lblInfo->setAlignment(Qt::AlignCenter);
    lblInfo->setStyleSheet(QStringLiteral("color: blue; padding: 6px"));
    lblInfo->setText(QStringLiteral("The following data will be written to the ") + Gen2Name +
                     QStringLiteral(" transponder"));
    textDaten->setReadOnly(true);
    textDaten->setMinimumSize(560, 220);
    transponderui::setUpSerialNumberBox(cbSerialNumber);
    cbSerialNumber->setMinimumContentsLength(24);
    cmdRefresh->setToolTip(QStringLiteral("refresh serial no list"));
    chkAutoRefresh->setToolTip(QStringLiteral("check to refresh serial no list automatically"));
    cmdOk->setDefault(true);

    auto *passwordFrame = new QGroupBox(QStringLiteral("&access password"));
    auto *password = new QVBoxLayout(passwordFrame);
    password->addWidget(CheckBoxUseTransponderPassword);
    password->addWidget(ucByteEingabeTransponderPassword);
    auto *serialFrame = new QGroupBox(QStringLiteral("Serial number of the &transponder"));
    serialFrame->setToolTip(QStringLiteral("click here to refresh list"));
    auto *serial = new QHBoxLayout(serialFrame);
    serial->addWidget(cbSerialNumber, 1);
    serial->addWidget(cmdRefresh);
    serial->addWidget(chkAutoRefresh);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ButtonBack);
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    auto *grid = new QGridLayout(this);
    grid->addWidget(lblInfo, 0, 0, 1, 2);
    grid->addWidget(textDaten, 1, 0, 1, 2);
    grid->addWidget(passwordFrame, 2, 0);
    grid->addWidget(serialFrame, 2, 1);
    grid->addLayout(buttons, 3, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // Goes straight into the shared job, so the tick survives both Back and Cancel.
    connect(CheckBoxUseTransponderPassword, &QCheckBox::toggled, this, [this](bool on) {
        job().useTransponderPassword = on;
        ucByteEingabeTransponderPassword->setEnabled(on);
    });
    // Also runs when the constructor restores a ticked box. With nothing stored yet the default 1
    // ticks it, and that 1 is then saved.
    connect(chkAutoRefresh, &QCheckBox::toggled, this, [this](bool on) {
        if (m_services.placement)
            m_services.placement->saveSettingNumber(SequenceEditorSection, AutoRefreshKey,
                                                    on ? 1 : 0);
    });
    connect(cmdRefresh, &QPushButton::clicked, this,
            &frmWriteGen2Personalisation::refreshSerialList);
    // Two signals for one rule: editTextChanged covers a number typed by hand, activated a number
    // picked from the list.
    connect(cbSerialNumber, &QComboBox::editTextChanged, this,
            &frmWriteGen2Personalisation::updateWriteButton);
    connect(cbSerialNumber, &QComboBox::activated, this,
            &frmWriteGen2Personalisation::updateWriteButton);
    connect(cmdOk, &QPushButton::clicked, this, &frmWriteGen2Personalisation::startWrite);
    connect(ButtonBack, &QPushButton::clicked, this, &frmWriteGen2Personalisation::goBack);
    // Cancel and Back both finish with Rejected, so the Back flag is what tells a caller which of
    // them it was.
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        Back = false;
        done(QDialog::Rejected);
    });
    // The dialog is the context object of the connection, so Qt drops it when the dialog is
    // destroyed. With auto refresh off, a broadcast changes nothing and the list waits for Refresh
    // List.
    if (m_services.broadcaster)
        connect(m_services.broadcaster, &CSender::broadcast, this, [this](qint16 code) {
            if ((code == CSender::SerialNumberAdded || code == CSender::SerialNumberListChanged) &&
                chkAutoRefresh->isChecked())
                refreshSerialList();
        });

    showSummary();
    refreshSerialList();
    CheckBoxUseTransponderPassword->setChecked(job().useTransponderPassword);
    // Set explicitly because byteInput creates the entry enabled, and a box that stays clear
    // raises no toggled signal to disable it.
    ucByteEingabeTransponderPassword->setEnabled(job().useTransponderPassword);
    letBytes(ucByteEingabeTransponderPassword, job().transponderPassword);
    const int autoRefresh =
        m_services.placement
            ? m_services.placement->getSettingNumber(SequenceEditorSection, AutoRefreshKey, 1)
            : 1;
    chkAutoRefresh->setChecked(autoRefresh != 0);
}

// A reference to the shared job, not a copy: what this page changes is at once what the input page
// will load.
Gen2PersonalisationJob &frmWriteGen2Personalisation::job() const
{
    return m_services.tagOps->gen2Job;
}

// Closes the page to the operator while a command is under way. Besides the three buttons,
// m_locked holds off Esc and the check made when the window becomes active.
void frmWriteGen2Personalisation::setGesperrt(bool locked)
{
    m_locked = locked;
    ButtonBack->setEnabled(!locked);
    cmdOk->setEnabled(!locked);
    cmdCancel->setEnabled(!locked);
}

// Rebuilds the whole text from the shared job, so it must be called again after a change in the
// data, as numberArea does. Texts are HTML-escaped before they go in, since setHtml would read
// their special characters as markup.
void frmWriteGen2Personalisation::showSummary()
{
    const Gen2PersonalisationJob &j = job();
    // Two hex digits a byte, separated by blanks: the bytes 48 and 10 appear as 30 0A.
    const auto bytes = [](const QByteArray &b) {
        return QString::fromLatin1(b.toHex(' ')).toUpper().toHtmlEscaped();
    };
    const auto numbering = [](qint16 mode) {
        if (mode == NumberingIncrement)
            return QStringLiteral("increase (+1) after successful write");
        if (mode == NumberingDecrement)
            return QStringLiteral("decrease (-1) after successful write");
        return QString();
    };
    QString html =
        QStringLiteral("<p align=center style='font-size:10pt'><u>Data to write</u></p>");
    const auto area = [&](bool on, const QString &name, const QString &comment,
                          const QByteArray &data, const QString &note) {
        if (!on)
            return;
        // The four values are passed to one arg() call, which replaces all places in a single
        // pass; a percent sign within a value is not taken for another place.
        html += QStringLiteral("<b style='font-size:10pt'>%1</b>%2<br>Data &nbsp;&nbsp;%3 "
                               "&nbsp;&nbsp;%4<br>")
                    .arg(name.toHtmlEscaped(), comment.toHtmlEscaped(), bytes(data),
                         note.toHtmlEscaped());
    };
    area(j.epcWrite, QStringLiteral("EPC "), QStringLiteral("(Electronic Product Code)"), j.epcData,
         numbering(j.epcNumbering));
    area(j.pcWrite, QStringLiteral("PC "), QStringLiteral("(Protocol Control)"), j.pcData, {});
    area(j.accessWrite, QStringLiteral("Access password "), {}, j.accessData, {});
    area(j.killWrite, QStringLiteral("Kill password "), {}, j.killData, {});
    area(j.userWrite, QStringLiteral("User memory "), {}, j.userData, numbering(j.userNumbering));
    html += QStringLiteral("<p align=center style='font-size:10pt'><br><u>Lock status "
                           "changes</u></p>");
    const auto lock = [&](bool on, const QString &name, qint16 option) {
        if (!on)
            return;
        QString text = lockSummaryText(option).toHtmlEscaped();
        // Options 2 and 3 restrict access to the area and are shown in red; the two unlocked
        // options keep the normal colour.
        if (option >= LockPasswordProtected)
            text = QStringLiteral("<span style='color:#ff0000'>%1</span>").arg(text);
        html += QStringLiteral("<b style='font-size:10pt'>%1</b> &nbsp;&nbsp;%2<br>")
                    .arg(name.toHtmlEscaped(), text);
    };
    lock(j.epcLockChange, QStringLiteral("EPC "), j.epcLockOption);
    lock(j.accessLockChange, QStringLiteral("Access password "), j.accessLockOption);
    lock(j.killLockChange, QStringLiteral("Kill password "), j.killLockOption);
    lock(j.tidLockChange, QStringLiteral("TID memory "), j.tidLockOption);
    lock(j.userLockChange, QStringLiteral("User memory "), j.userLockOption);
    textDaten->setHtml(html);
}

// Puts the choice back on the first entry, also when a broadcast started the refresh. The button
// is updated by hand because activated does not fire for an index set from code.
void frmWriteGen2Personalisation::refreshSerialList()
{
    transponderui::copySerialNumbers(cbSerialNumber, m_services);
    if (cbSerialNumber->count() > 0)
        cbSerialNumber->setCurrentIndex(0);
    updateWriteButton();
}

// Write! needs a serial number, typed or picked, and an open port. Without a portOpen function the
// port counts as open.
void frmWriteGen2Personalisation::updateWriteButton()
{
    const bool open = !m_services.portOpen || m_services.portOpen();
    cmdOk->setEnabled(!cbSerialNumber->currentText().isEmpty() && open);
}

void frmWriteGen2Personalisation::startWrite()
{
    ok = true;
    Gen2PersonalisationJob &j = job();
    // The request is built from the job, so the password entry has to be copied into it first.
    j.transponderPassword = ucByteEingabeTransponderPassword->GetBytes();
    const TagFunctionRequest request = personalisationRequest(j, cbSerialNumber->currentText());
    setGesperrt(true);
    if (m_services.windows)
        // The write of several areas cannot stop cleanly halfway: no Cancel;
        // the wait ends by itself.
        m_services.windows->showBusyInfo(BusyCaption, PresentText, BusyInfoWindow::Cancel::Hidden);
    QPointer<frmWriteGen2Personalisation> self(this);
    ReaderState &state = m_services.sender->state();
    m_services.wait->sendTransponderCommand(request.tagCommand());
    if (m_services.windows)
        m_services.windows->hideBusyInfo();
    if (!self)
        return;
    setGesperrt(false);
    // Without the done flag the write counts as failed: the numbers below are not stepped, and
    // another Write! sends the same ones again.
    if (!state.flags.tagFunctionsDone) {
        if (m_services.errors)
            m_services.errors->showReaderError(QString(), false);
        return;
    }
    // j refers to the shared job, so the stepped number is what the next write sends and what the
    // input page shows after Back. Counting up from 5, this tag gets 5 and the next one 6.
    numberArea(j.epcData, j.epcNumbering, QStringLiteral("EPC"));
    numberArea(j.userData, j.userNumbering, QStringLiteral("user data"));
}

// data is changed in place by stepNumber. Only a real step redraws the summary; an overflow is
// reported with the name of the area if a presenter is set, and an unchanged number needs neither.
void frmWriteGen2Personalisation::numberArea(QByteArray &data, qint16 mode, const QString &area)
{
    switch (stepNumber(data, mode)) {
    case StepResult::Stepped:
        showSummary();
        break;
    case StepResult::Overflow:
        if (m_services.presenter)
            m_services.presenter(overflowMessage(area), QStringLiteral("Tavro"),
                                 MsgBox::Exclamation);
        break;
    case StepResult::Unchanged:
        break;
    }
}

void frmWriteGen2Personalisation::goBack()
{
    Back = true;
    // Keeps the typed password for the next visit to this page, as startWrite does. Cancel does
    // not, and leaves the password last stored in the job.
    job().transponderPassword = ucByteEingabeTransponderPassword->GetBytes();
    // Copied before done() for the same reason as continued in commitJob.
    const std::function<void()> next = back;
    done(QDialog::Rejected);
    if (next)
        next();
}

void frmWriteGen2Personalisation::keyPressEvent(QKeyEvent *event)
{
    // Esc acts as Back.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // While the page is locked Esc is swallowed and not passed on, because QDialog would
        // answer it by rejecting the dialog during the write.
        if (!m_locked)
            goBack();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmWriteGen2Personalisation::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    transponderui::restorePlacement(m_services, this, frmGen2Personalisieren::PlacementSection);
}

void frmWriteGen2Personalisation::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // The port may have been opened or closed while another window was active, so the button is
    // checked again on return. A locked page is left out, since the check could enable Write!
    // during a running write.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_locked)
        updateWriteButton();
}

// Stored under the section of the input page, which both pages read in showEvent, so each opens
// where this one was last closed.
void frmWriteGen2Personalisation::done(int result)
{
    if (m_services.placement)
        m_services.placement->saveWindowPosition(this, frmGen2Personalisieren::PlacementSection);
    QDialog::done(result);
}
