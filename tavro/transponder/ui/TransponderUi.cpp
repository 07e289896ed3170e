/*
 * Helpers the transponder dialogs share for filling combo boxes, setting up serial-number boxes,
 * and keeping pin and position. They hold no state of their own: a combo box carries its codes as
 * item data, and a serial box carries a dynamic property that tells typed text from a chosen
 * entry. copySerialNumbers stores the tag type that selectTagTypeOfSerial later reads. Optional
 * services are tested before use, so a dialog can run without them.
 */
#include "TransponderUi.h"

#include "BusyInfoWindow.h"
#include "CIniFile.h"
#include "ModLB.h"
#include "TextBoxFilter.h"
#include "TransponderServices.h"
#include "Windows.h"
#include "mox.h"

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace transponderui {

// Clearing and refilling emit currentIndexChanged, so a caller whose handler must not react has to
// block the combo's signals.
void fillCombo(QComboBox *combo, const QList<mox::ListEntry> &list, int index)
{
    combo->clear();
    for (const auto &e : list)
        combo->addItem(e.text, int(e.itemData));
    combo->setCurrentIndex(mox::chooseIndex(int(list.size()), index));
}

mox::ReaderFamily readerFamily(qint32 deviceType, const CIniFile &ini)
{
    mox::ReaderFamily family;
    family.deviceType = deviceType;
    family.oldTagTypes =
        ini.GetNumber(QStringLiteral("Boj"), QStringLiteral("oldTagTypes"), 0) != 0;
    return family;
}

qint32 maxNumBlocks(const CIniFile &ini)
{
    return ini.GetNumber(QStringLiteral("Options"), QStringLiteral("MaxNumBlocks"), 0);
}

bool selectByItemData(QComboBox *combo, int code)
{
    // With duplicate codes the first entry wins; without a match the current choice stays as it
    // was.
    const int i = combo->findData(code);
    if (i < 0)
        return false;
    combo->setCurrentIndex(i);
    return true;
}

QStringList comboTexts(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

QList<int> comboCodes(const QComboBox *combo)
{
    // An entry without item data yields 0 here and cannot be told from one whose code is 0.
    QList<int> codes;
    for (int i = 0; i < combo->count(); ++i)
        codes << combo->itemData(i).toInt();
    return codes;
}

QGroupBox *frameWith(const QString &title, QWidget *child)
{
    auto *box = new QGroupBox(title);
    // The layout makes the box the child's parent, so whoever owns the box owns the control too.
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(child);
    return box;
}

QString presentTransponderText(const QString &serial)
{
    return serial.isEmpty()
               ? QStringLiteral("make sure that a transponder is present !")
               : QStringLiteral("make sure that the transponder <%1> is present !").arg(serial);
}

void showPresentTransponderInfo(const TransponderServices &services, const QString &serial,
                                const QString &caption)
{
    if (services.windows)
        services.windows->showBusyInfo(caption, presentTransponderText(serial),
                                       BusyInfoWindow::Cancel::Offered);
}

void copySerialNumbers(QComboBox *combo, const TransponderServices &services)
{
    // Cleared before the service is tested, so a missing list leaves an empty box and no stale
    // entries.
    combo->clear();
    if (!services.serialNumbers)
        return;
    // An unknown tag type is stored as an invalid QVariant, not as 0, because
    // selectTagTypeOfSerial tests isValid() to leave the tag type alone.
    for (const SerialNumberEntry &e : services.serialNumbers())
        combo->addItem(e.serial, e.tagType ? QVariant(*e.tagType) : QVariant());
    // Adding to an empty combo box makes Qt select the first entry; this undoes it.
    combo->setCurrentIndex(-1);
}

void selectTagTypeOfSerial(QComboBox *tagTypes, const QComboBox *serials)
{
    const QVariant code = serials->currentData();
    if (serials->currentIndex() >= 0 && code.isValid())
        selectByItemData(tagTypes, code.toInt());
}

BusMifareHost::Services mifareHostServices(const TransponderServices &services)
{
    BusMifareHost::Services s;
    s.sender = services.sender;
    s.wait = services.wait;
    s.dc = services.dc;
    s.cancel = services.cancel;
    s.clock = services.clock;
    s.windows = services.windows;
    s.errors = services.errors;
    s.dataToList = services.dataToList;
    s.showAscii = services.showAscii;
    // The lambda keeps its own copy of the presenter, so it does not depend on `services` staying
    // alive.
    s.message = [presenter = services.presenter](const QString &text) {
        if (presenter)
            presenter(text, QString(), MsgBox::OkOnly);
    };
    return s;
}

void setWarning(QComboBox *combo, bool red)
{
    // Starting from the parent's palette is what removes an earlier red when `red` is false.
    QPalette p = combo->parentWidget() ? combo->parentWidget()->palette() : QPalette();
    if (red) {
        p.setColor(QPalette::Base, Qt::red);
        p.setColor(QPalette::Button, Qt::red);
    }
    combo->setPalette(p);
}

void setUpDialog(QDialog *dialog, const QString &objectName, const QString &title)
{
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(title);
    // Qt hides a widget when its window flags are set, so this belongs before the dialog is shown.
    dialog->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
}

namespace {
// Set while the serial box holds a text the operator typed.
constexpr char TypedProperty[] = "serialTyped";
} // namespace

void setUpSerialNumberBox(QComboBox *combo)
{
    // Must come first: a combo box has no line edit until it is editable.
    ModLB::makeEditable(combo);
    combo->setInsertPolicy(QComboBox::NoInsert);
    TextBoxFilter::install(combo->lineEdit(), &mox::hexKeyFilter, false);
    // textEdited fires for the operator's input only, not for text set by code.
    QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo,
                     [combo] { combo->setProperty(TypedProperty, true); });
    // Choosing an entry, also the one already chosen, ends the typing.
    const auto chosen = [combo] { combo->setProperty(TypedProperty, false); };
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, chosen);
    QObject::connect(combo, &QComboBox::activated, combo, chosen);
}

int serialPosition(const QComboBox *combo)
{
    // The combo keeps its old index while other text is typed, so that index would point to the
    // wrong serial number. If nothing was ever typed the property is unset and reads as false.
    if (combo->property(TypedProperty).toBool())
        return -1;
    return combo->currentIndex();
}

void restorePlacement(const TransponderServices &services, QWidget *dialog, const QString &section)
{
    if (services.placement)
        services.placement->restorePositionOrCentre(dialog, section);
}

void savePlacement(const TransponderServices &services, QWidget *dialog, const QString &section,
                   bool pinned)
{
    if (!services.placement)
        return;
    // While unpinned, the position stored earlier is left untouched.
    services.placement->saveSettingNumber(section, QStringLiteral("OnTop"), pinned ? 1 : 0);
    if (pinned)
        services.placement->saveWindowPosition(dialog, section);
}

} // namespace transponderui
