/*
 * Builds two dialogs that edit a reader's tag selection options and keep named sets of them as
 * templates in the settings file. The base class supplies the menu, the name prompt and the
 * buttons, while each derived dialog supplies its controls, the key and value pairs to store and
 * the steps that load them. A derived constructor creates its body, calls finish(), fills the
 * controls from the CZub object and then builds the template menu. Loading a template changes the
 * widgets through those steps, and accept() is where the options are written back.
 */
#include "frmSelectionOptions.h"

#include "BoxChain.h"
#include "CZub.h"
#include "OptionDialogParts.h"
#include "ProgramTitle.h"
#include "utlWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace optiondialog;
using namespace zuboptions;

namespace {
constexpr char SaveTitle[] = "save options";
constexpr char SavePrompt[] = "Enter a descriptive name for the current options and press Enter.\n";
} // namespace

// m_services is declared before m_templates, so it is already filled when its ini pointer is
// dereferenced for the templates; ini must therefore not be null. The menu bar is created here but
// gets its place in the window in finish().
frmSelectionOptions::frmSelectionOptions(OptionDialogServices services, QString prefix,
                                         QString windowName, const QString &loadCaption,
                                         const QString &firstTemplateCaption, QWidget *owner)
    : QDialog(owner)
    , m_services(std::move(services))
    , m_templates(*m_services.ini, std::move(prefix), std::move(windowName))
{
    // A prompt given by the caller is kept. The default turns a false result of the input box into
    // an empty optional, the form in which saveTemplate() expects a cancelled prompt. The lambda
    // holds this as the owner of the box and is stored in the dialog itself.
    if (!m_services.inputText)
        m_services.inputText = [this](const QString &prompt,
                                      const QString &title) -> std::optional<QString> {
            QString text;
            if (!utlWidgets::inputText(prompt, title, text, this))
                return std::nullopt;
            return text;
        };
    menuBar = new QMenuBar(this);
    QMenu *file = menuBar->addMenu(QStringLiteral("&File"));
    mnuLoad = file->addMenu(loadCaption);
    // This item exists from the start and is reused for the first template. With no templates
    // stored it keeps its caption, and the submenu around it is disabled.
    mnuTemplate.push_back(mnuLoad->addAction(firstTemplateCaption));
    file->addSeparator();
    mnuSave = file->addAction(QStringLiteral("Save current options to IniFile..."));
    mnuSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(mnuSave, &QAction::triggered, this, [this] { saveTemplate(); });
    // The menu's own signal covers each item in it, so items that buildTemplateMenu() adds later
    // need no connection. The item text serves as the lookup key and must stay equal to the
    // template name.
    connect(mnuLoad, &QMenu::triggered, this,
            [this](QAction *item) { loadTemplate(item->text()); });
}

// Call it once, at the end of building the body. The widgets in the body have no parent until its
// layout joins the dialog's layout here, and cmdOk and cmdCancel are null until this call.
void frmSelectionOptions::finish(QLayout *body)
{
    QHBoxLayout *buttons = okCancelRow(this, &cmdOk, &cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addLayout(body);
    layout->addLayout(buttons);
    makeFixedDialog(this);
}

// Cuts the list back to its first item and fills it again from the stored names. With three names,
// item 0 is renamed and two items are appended. saveTemplate() runs this from mnuSave, which is
// not in the list, so the action being triggered is not deleted.
void frmSelectionOptions::buildTemplateMenu()
{
    while (mnuTemplate.size() > 1) {
        // Deleting a QAction also takes it out of the menu.
        delete mnuTemplate.back();
        mnuTemplate.pop_back();
    }
    const QStringList names = m_templates.names();
    for (int i = 0; i < names.size(); ++i) {
        if (i > 0)
            mnuTemplate.push_back(mnuLoad->addAction(QString()));
        // Index i is valid here: item 0 was kept, and for a higher i the item was appended just
        // above.
        mnuTemplate[size_t(i)]->setText(names.at(i));
    }
    mnuLoad->setEnabled(!names.isEmpty());
}

// A cancelled prompt and an empty name both end without saving. The values come from the derived
// dialog's templateKeys(), and the menu is rebuilt afterwards so that a new name can be picked at
// once.
void frmSelectionOptions::saveTemplate()
{
    const std::optional<QString> name =
        m_services.inputText(QLatin1String(SavePrompt), QLatin1String(SaveTitle));
    if (!name || name->isEmpty())
        return;
    m_templates.save(*name, templateKeys());
    buildTemplateMenu();
}

// The derived dialog does the loading and returns an error text, or nothing on success. Success
// shows no message, as the changed controls speak for themselves.
void frmSelectionOptions::loadTemplate(const QString &name)
{
    if (const std::optional<QString> error = loadTemplateSteps(m_templates, name))
        m_services.presenter(*error, programTitle(), MsgBox::OkOnly);
}

// The returned steps refer to the dialog's widgets and to its array of mask boxes, so they must
// not outlive the dialog. The vector of lists is moved into the closure because the parameter is
// gone once this function returns.
TemplateLoadSteps
frmSelectionOptions::templateSteps(std::vector<std::pair<QString, QComboBox *>> lists,
                                   QLineEdit *const *maskBoxes)
{
    TemplateLoadSteps steps;
    steps.select = [lists = std::move(lists)](const QString &key, int index) {
        for (const auto &[name, list] : lists)
            if (name == key) {
                // A stored index outside the list is refused and the current choice stays. A list
                // of 16 entries takes 0 to 15; -1 would otherwise clear the selection.
                if (index < 0 || index >= list->count())
                    return false;
                list->setCurrentIndex(index);
                return true;
            }
        // A key without a list is reported in the same way as a bad index.
        return false;
    };
    // The box number is used directly as an index, so it must be below the size of the array
    // passed in: 8 for ISO 18000-6B, 16 for TAGIDU.
    steps.setMaskBox = [maskBoxes](int box, const QString &text) { maskBoxes[box]->setText(text); };
    return steps;
}

namespace {
// Fills boxes, which must have room for count pointers, and lays them out row by row. With 16
// boxes and 8 per row, box 10 lands in row 1, column 2. The returned frame has no parent yet; the
// caller adds it to a layout.
QGroupBox *maskFrame(const QString &caption, QLineEdit **boxes, int count, int perRow,
                     QObject *owner)
{
    auto *frame = new QGroupBox(caption);
    auto *grid = new QGridLayout(frame);
    grid->setHorizontalSpacing(2);
    auto *chain = new BoxChain(BoxChain::Keys::Hex, owner);
    for (int k = 0; k < count; ++k) {
        boxes[k] = hexBox(2);
        chain->add(boxes[k]);
        grid->addWidget(boxes[k], k / perRow, k % perRow);
    }
    return frame;
}
} // namespace

// --- ISO 18000-6B -------------------------------------------------------------

frmIsoBSettings::frmIsoBSettings(OptionDialogServices services, QWidget *owner)
    : frmSelectionOptions(
          std::move(services), QLatin1String(IsoBPrefix), QStringLiteral("frmIsoBSettings"),
          QStringLiteral("Load options form IniFile"), QStringLiteral("Template 0"), owner)
{
    setObjectName(QStringLiteral("frmIsoBSettings"));
    auto *body = new QVBoxLayout;
    auto *selection = new QGroupBox(QStringLiteral("Selection"));
    auto *sf = new QFormLayout(selection);
    cbSelectionRules = list(isob::rulesEntries());
    cbSelectionStartAddress = list(hexEntries());
    sf->addRow(QStringLiteral("&Rules"), cbSelectionRules);
    sf->addRow(QStringLiteral("Start &address"), cbSelectionStartAddress);
    body->addWidget(selection);

    auto *byteFrame = new QGroupBox(QStringLiteral("Selection &byte mask"));
    auto *bl = new QGridLayout(byteFrame);
    cbSelectionByteMask = list(hexEntries());
    auto *byteLabel = new QLabel(QStringLiteral("&Byte value"));
    byteLabel->setBuddy(cbSelectionByteMask);
    bl->addWidget(byteLabel, 0, 0);
    bl->addWidget(cbSelectionByteMask, 0, 1, 1, 4);
    bl->addWidget(new QLabel(QStringLiteral("Bitmask")), 1, 0);
    auto *bits = new QHBoxLayout;
    // Counting down puts bit 7 at the left, while the array index remains the bit number. The
    // caption "&7" also makes Alt+7 press that button.
    for (int i = 7; i >= 0; --i) {
        auto *b = new QPushButton(QStringLiteral("&%1").arg(i));
        b->setCheckable(true);
        b->setFixedWidth(28);
        b->setAutoFillBackground(true);
        chkSelectionByteMask[size_t(i)] = b;
        bits->addWidget(b);
        // clicked is not emitted by setChecked(), so byteMaskChanged() has to call bitClicked()
        // itself.
        connect(b, &QPushButton::clicked, this, [this] { bitClicked(); });
    }
    bl->addLayout(bits, 1, 1, 1, 4);
    body->addWidget(byteFrame);
    body->addWidget(
        maskFrame(QStringLiteral("Selection &mask"), txtSelectionMask.data(), 8, 8, this));
    finish(body);

    // Connected before the stored values are selected below, so that a change of the byte mask
    // list there also sets the bit buttons.
    connect(cbSelectionByteMask, &QComboBox::currentIndexChanged, this,
            [this] { byteMaskChanged(); });

    setWindowTitle(programTitle() + QStringLiteral(" : ISO18000-6 B options"));
    const IsoBControls c = isob::load(*m_services.zub);
    select(cbSelectionRules, c.rules);
    select(cbSelectionStartAddress, c.startAddress);
    select(cbSelectionByteMask, c.byteMask);
    for (size_t k = 0; k < txtSelectionMask.size(); ++k)
        txtSelectionMask[k]->setText(c.mask[k]);
    buildTemplateMenu();
}

// Carries a new list choice over to the bit buttons. Each bitClicked() call writes the list again
// from the buttons, and m_listUpdating stops that change from coming back here. Going from no bits
// to bits 0 and 2, the list first shows bit 0 alone and then both; after the last button it is
// back at the chosen byte.
void frmIsoBSettings::byteMaskChanged()
{
    if (m_listUpdating || cbSelectionByteMask->currentIndex() < 0)
        return;
    m_listUpdating = true;
    // The bits are taken before the loop because the list index changes while the loop runs.
    const std::array<bool, 8> bits = isob::bitsOf(cbSelectionByteMask->currentIndex());
    for (size_t i = 0; i < bits.size(); ++i) {
        chkSelectionByteMask[i]->setChecked(bits[i]);
        bitClicked();
    }
    m_listUpdating = false;
}

// Reads all eight buttons, recolours them and sets the list to the matching byte. After a user's
// click the list change runs byteMaskChanged(), which finds the buttons already right, and its
// bitClicked() calls return at once because of m_bitsUpdating.
void frmIsoBSettings::bitClicked()
{
    if (m_bitsUpdating)
        return;
    m_bitsUpdating = true;
    std::array<bool, 8> bits{};
    for (size_t i = 0; i < bits.size(); ++i) {
        bits[i] = chkSelectionByteMask[i]->isChecked();
        QPalette p = chkSelectionByteMask[i]->palette();
        // The colours come from the dialog's palette, since the button's own palette has been
        // altered by earlier calls.
        p.setColor(QPalette::Button, palette().color(bits[i] ? QPalette::Base : QPalette::Button));
        chkSelectionByteMask[i]->setPalette(p);
    }
    cbSelectionByteMask->setCurrentIndex(isob::byteOf(bits));
    m_bitsUpdating = false;
}

// Both accept() and templateKeys() use this snapshot, so a template holds the same values that Ok
// would write. Lists are read by index, the form in which load() delivered them; -1 means that
// nothing is selected.
IsoBControls frmIsoBSettings::controls() const
{
    IsoBControls c;
    c.rules = cbSelectionRules->currentIndex();
    c.startAddress = cbSelectionStartAddress->currentIndex();
    c.byteMask = cbSelectionByteMask->currentIndex();
    for (size_t k = 0; k < txtSelectionMask.size(); ++k)
        c.mask[k] = txtSelectionMask[k]->text();
    return c;
}

// The options are written before the base class ends the dialog. Cancel does not come through
// here, so it leaves them as they were.
void frmIsoBSettings::accept()
{
    isob::write(controls(), *m_services.zub);
    QDialog::accept();
}

std::vector<std::pair<QString, QString>> frmIsoBSettings::templateKeys() const
{
    return isoBTemplateKeys(controls());
}

std::optional<QString> frmIsoBSettings::loadTemplateSteps(const OptionTemplates &t,
                                                          const QString &name)
{
    // The keys are those of the template, not the widget names: "StartAddress" stands for
    // cbSelectionStartAddress. A key missing from this table makes the select step return false.
    const TemplateLoadSteps steps =
        templateSteps({{QStringLiteral("SelectionRules"), cbSelectionRules},
                       {QStringLiteral("StartAddress"), cbSelectionStartAddress},
                       {QStringLiteral("SelectionByteMask"), cbSelectionByteMask}},
                      txtSelectionMask.data());
    return loadIsoBTemplate(t, name, steps);
}

// --- TAGIDU -------------------------------------------------------------------

frmTagiduSettings::frmTagiduSettings(OptionDialogServices services, bool afiOption, QWidget *owner)
    : frmSelectionOptions(
          std::move(services), QLatin1String(TagiduPrefix), QStringLiteral("frmTagiduSettings"),
          QStringLiteral("Load options from IniFile"), QStringLiteral("Template0"), owner)
{
    setObjectName(QStringLiteral("frmTagiduSettings"));
    auto *body = new QVBoxLayout;
    fraAFI = new QGroupBox(QStringLiteral("Application Family Identifier"));
    auto *al = new QHBoxLayout(fraAFI);
    chkAFI = new QCheckBox(QStringLiteral("check AFI         "));
    lblAFI = new QLabel(QStringLiteral("AFI"));
    cbAFI = list(hexEntries());
    al->addWidget(chkAFI);
    al->addWidget(lblAFI);
    al->addWidget(cbAFI);
    body->addWidget(fraAFI);

    auto *selection = new QGroupBox(QStringLiteral("Selection"));
    auto *sf = new QFormLayout(selection);
    cbSelectionRules = list(tagidu::rulesEntries());
    cbSelectionStartAddress = list(hexEntries(0x0F));
    cbAnticollisionStartAddress = list(hexEntries(0x0F));
    cbMaskLength = list(tagidu::maskLengthEntries());
    sf->addRow(QStringLiteral("&Rules"), cbSelectionRules);
    sf->addRow(QStringLiteral("&Start address (hex)"), cbSelectionStartAddress);
    sf->addRow(QStringLiteral("&Anticollsion start address (hex)"), cbAnticollisionStartAddress);
    sf->addRow(QStringLiteral("Mask &length (dec)"), cbMaskLength);
    body->addWidget(selection);
    body->addWidget(
        maskFrame(QStringLiteral("Selection &mask"), txtSelectionMask.data(), 16, 8, this));
    finish(body);
    // Drops whatever finish() connected from this button to the dialog, so that reject() runs once
    // and after ok is cleared. Escape goes to reject() without touching ok, which is why the
    // caller has to clear it beforehand.
    disconnect(cmdCancel, nullptr, this, nullptr);
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        ok = false;
        reject();
    });
    connect(chkAFI, &QCheckBox::toggled, this, [this] { applyAfiRule(); });

    setWindowTitle(programTitle() + QStringLiteral(" : TAGIDU/ATA5590 options"));
    const TagiduControls c = tagidu::load(*m_services.zub);
    select(cbAFI, c.afi);
    chkAFI->setChecked(c.checkAfi);
    const bool frame = tagidu::afiFrameEnabled(m_services.zub->firmware(), afiOption);
    fraAFI->setEnabled(frame);
    // Needed even though the check box is connected: toggled is not emitted when the state stays
    // the same, and the frame was enabled or disabled only after the box was set.
    applyAfiRule();
    select(cbSelectionRules, c.rules);
    select(cbSelectionStartAddress, c.startAddress);
    select(cbAnticollisionStartAddress, c.anticollisionStartAddress);
    select(cbMaskLength, c.maskLength);
    for (size_t k = 0; k < txtSelectionMask.size(); ++k)
        txtSelectionMask[k]->setText(c.mask[k]);
    buildTemplateMenu();
}

// The AFI list can be used only when the frame is enabled and the box is ticked. A ticked box in a
// disabled frame still leaves the list off.
void frmTagiduSettings::applyAfiRule()
{
    const bool on = fraAFI->isEnabled() && chkAFI->isChecked();
    lblAFI->setEnabled(on);
    cbAFI->setEnabled(on);
}

// The AFI fields are read whether or not their frame is enabled.
TagiduControls frmTagiduSettings::controls() const
{
    TagiduControls c;
    c.afi = cbAFI->currentIndex();
    c.checkAfi = chkAFI->isChecked();
    c.rules = cbSelectionRules->currentIndex();
    c.startAddress = cbSelectionStartAddress->currentIndex();
    c.anticollisionStartAddress = cbAnticollisionStartAddress->currentIndex();
    c.maskLength = cbMaskLength->currentIndex();
    for (size_t k = 0; k < txtSelectionMask.size(); ++k)
        c.mask[k] = txtSelectionMask[k]->text();
    return c;
}

void frmTagiduSettings::accept()
{
    ok = true;
    tagidu::write(controls(), *m_services.zub);
    QDialog::accept();
}

std::vector<std::pair<QString, QString>> frmTagiduSettings::templateKeys() const
{
    return tagiduTemplateKeys(controls());
}

std::optional<QString> frmTagiduSettings::loadTemplateSteps(const OptionTemplates &t,
                                                            const QString &name)
{
    TemplateLoadSteps steps =
        templateSteps({{QStringLiteral("SelectionRules"), cbSelectionRules},
                       {QStringLiteral("StartAddress"), cbSelectionStartAddress},
                       {QStringLiteral("AnticollisionStartAddress"), cbAnticollisionStartAddress},
                       {QStringLiteral("MaskLength"), cbMaskLength},
                       {QStringLiteral("AFI"), cbAFI}},
                      txtSelectionMask.data());
    // Only this dialog has an AFI check, so the step is added to the common ones. Ticking the box
    // emits toggled, which lets applyAfiRule() update the list.
    steps.setCheckAfi = [this](bool ticked) { chkAFI->setChecked(ticked); };
    return loadTagiduTemplate(t, name, steps);
}
