/*
 * Lets the operator put together a sequence of tag commands and sends it as one frame. m_sequence
 * holds the rows, the selection and the insertion point, and the tree and the field editor are
 * views of it. A change of the rows goes to m_sequence first, then showRows() and updateControls()
 * redraw, and editSelectedField() opens the selected field where one is to be edited. Typing goes
 * the other way, through onEditChanged() into the model and the tree. Signal blockers and
 * m_writingEdit keep the dialog's own updates from being taken for input.
 */
#include "frmWriteEPCgen2.h"

#include "CIniFile.h"
#include "CSender.h"
#include "TransponderUi.h"
#include "Windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

using transponder::SequenceRow;
using transponder::TagFunctionSequence;

namespace {

const QString Caption = QStringLiteral("EPC class1 gen2") + QStringLiteral(" Tag Functions");
const QString TagFunctionsSection = QStringLiteral("TagFunctions");
const QString AutoRefreshKey = QStringLiteral("AutoRefresh");
const QString InsertTip = QStringLiteral("double click to insert opcode");
const QString AppendTip = QStringLiteral("double click to append opcode");
// The context-menu key.
constexpr int ContextMenuKey = Qt::Key_Menu;

// The group box takes over the layout, and the widgets in that layout become children of the box.
QGroupBox *frame(const QString &title, QLayout *layout)
{
    auto *box = new QGroupBox(title);
    box->setLayout(layout);
    return box;
}

} // namespace

frmWriteEPCgen2::frmWriteEPCgen2(const TransponderServices &services, QWidget *parent)
    : QDialog(parent)
    , lbOpCodes(new QListWidget)
    , cmdOpCode(new QPushButton(QStringLiteral("<< Append")))
    , lv(new QTreeWidget)
    , fraEdit(nullptr)
    , txtEdit(new QLineEdit)
    , lblEditHint(new QLabel(QStringLiteral("up/down keys navigate through fields list")))
    , fraSerialNo(nullptr)
    , cbSerialNumber(new QComboBox)
    , cmdSerialNumberToText(new QPushButton(QStringLiteral("<")))
    , cmdRefresh(new QPushButton(QStringLiteral("Refresh List")))
    , chkAutoRefresh(new QCheckBox(QStringLiteral("auto refresh")))
    , cmdOk(new QPushButton(QStringLiteral("Send Command")))
    , cmdCancel(new QPushButton(QStringLiteral("Cancel")))
    , chkOnTop(new QCheckBox(QStringLiteral("keep window open")))
    , mnuFile(nullptr)
    , mnuFileSaveAsTemplate(nullptr)
    , mnuFileLoadValuesFromIni(nullptr)
    , mnuPopUpInsert(new QMenu(this))
    , mnuClearList(nullptr)
    , mnuEraseLine(nullptr)
    , mnuEraseBlock(nullptr)
    , m_services(services)
{
    transponderui::setUpDialog(this, QStringLiteral("frmWriteEPCgen2"), Caption);
    // Kept as a replaceable function. No value means that the question was cancelled, while OK on
    // an empty line returns an empty name; saveAsTemplate() saves nothing in either case.
    askTemplateName = [this]() -> std::optional<QString> {
        bool ok = false;
        const QString name = QInputDialog::getText(
            this, QStringLiteral("save template"),
            QStringLiteral("Enter a descriptive name for the template and press Enter.\n"),
            QLineEdit::Normal, QString(), &ok);
        if (!ok)
            return std::nullopt;
        return name;
    };

    // Menus.
    auto *bar = new QMenuBar(this);
    mnuFile = bar->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFileSaveAsTemplate = mnuFile->addAction(QStringLiteral("Save as template..."));
    mnuFile->addSeparator();
    QAction *close = mnuFile->addAction(QStringLiteral("Close this window"));
    mnuFileLoadValuesFromIni = bar->addMenu(QStringLiteral("Load template"));
    mnuFileLoadValuesFromIni->setObjectName(QStringLiteral("mnuFileLoadValuesFromIni"));
    mnuClearList = mnuPopUpInsert->addAction(QStringLiteral("clear list (start a new sequence)"));
    mnuPopUpInsert->addSeparator();
    mnuEraseLine = mnuPopUpInsert->addAction(QStringLiteral("Erase single line (DEL)"));
    mnuEraseBlock = mnuPopUpInsert->addAction(QStringLiteral("Erase Block (SHIFT DEL)"));

    // Controls.
    lbOpCodes->setObjectName(QStringLiteral("lbOpCodes"));
    lbOpCodes->setToolTip(InsertTip);
    lbOpCodes->setMinimumWidth(190);
    lv->setObjectName(QStringLiteral("lv"));
    lv->setColumnCount(2);
    lv->setHeaderLabels({QStringLiteral("Field"), QStringLiteral("Contents")});
    lv->setRootIsDecorated(false);
    lv->setUniformRowHeights(true);
    lv->setAllColumnsShowFocus(true);
    lv->setSelectionMode(QAbstractItemView::SingleSelection);
    lv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lv->setContextMenuPolicy(Qt::CustomContextMenu);
    lv->setMinimumSize(420, 260);
    lv->header()->resizeSection(0, 200);
    txtEdit->setObjectName(QStringLiteral("txtEdit"));
    lblEditHint->setVisible(false);
    lblEditHint->setStyleSheet(QStringLiteral("color: blue"));
    // The hint comes and goes with the field editor's focus; its line stays,
    // so nothing below it moves.
    QSizePolicy keepLine = lblEditHint->sizePolicy();
    keepLine.setRetainSizeWhenHidden(true);
    lblEditHint->setSizePolicy(keepLine);
    transponderui::setUpSerialNumberBox(cbSerialNumber);
    cbSerialNumber->setMinimumContentsLength(24);
    cmdRefresh->setToolTip(QStringLiteral("refresh serial no list"));
    cmdSerialNumberToText->setToolTip(QStringLiteral("send serial number to editbox"));
    cbSerialNumber->setToolTip(QStringLiteral("click here to refresh list"));
    chkAutoRefresh->setToolTip(QStringLiteral("check to refresh serial no list automatically"));
    chkOnTop->setToolTip(QStringLiteral("keep window open"));
    cmdOk->setDefault(true);

    // Layout.
    auto *ops = new QVBoxLayout;
    ops->addWidget(lbOpCodes);
    ops->addWidget(cmdOpCode);
    auto *rows = new QVBoxLayout;
    rows->addWidget(lv);
    auto *edit = new QVBoxLayout;
    edit->addWidget(txtEdit);
    edit->addWidget(lblEditHint);
    fraEdit = frame(QStringLiteral("&FIELD : "), edit);
    auto *serial = new QHBoxLayout;
    serial->addWidget(cmdSerialNumberToText);
    serial->addWidget(cbSerialNumber, 1);
    serial->addWidget(cmdRefresh);
    serial->addWidget(chkAutoRefresh);
    fraSerialNo = frame(QStringLiteral("&Serial No"), serial);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(chkOnTop);
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);

    auto *grid = new QGridLayout(this);
    // A plain dialog has no place of its own for a menu bar, so the layout sets it above the grid.
    grid->setMenuBar(bar);
    grid->addWidget(frame(QStringLiteral("&opcodes"), ops), 0, 0, 2, 1);
    grid->addWidget(frame(QStringLiteral("&user defined tag command sequence"), rows), 0, 1);
    grid->addWidget(fraEdit, 1, 1);
    grid->addWidget(fraSerialNo, 2, 0, 1, 2);
    grid->addLayout(buttons, 3, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    // The serial number serves to fill a field, so its controls stay disabled until
    // editSelectedField() has opened one.
    enableSerialNumberControls(false);

    lbOpCodes->installEventFilter(this);
    lv->installEventFilter(this);
    // Mouse presses on the rows arrive at the viewport, key presses at the tree itself, so the
    // filter has to be on both.
    lv->viewport()->installEventFilter(this);
    txtEdit->installEventFilter(this);

    connect(lbOpCodes, &QListWidget::itemDoubleClicked, this, [this] { appendSelectedOpcode(); });
    connect(cmdOpCode, &QPushButton::clicked, this, [this] { appendSelectedOpcode(); });
    connect(lv, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { selectRow(lv->indexOfTopLevelItem(item)); });
    // This covers moves by keyboard, which send no click. The item is null when nothing is
    // current, and a row that the model already has selected is not selected again.
    connect(lv, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (item && lv->indexOfTopLevelItem(item) != m_sequence.selectedRow())
            selectRow(lv->indexOfTopLevelItem(item));
    });
    connect(lv, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        selectRow(lv->indexOfTopLevelItem(item));
        txtEdit->setFocus();
    });
    // The position arrives in the coordinates of the viewport, not of the tree with its header, so
    // it is mapped from there.
    connect(lv, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { showPopupMenu(lv->viewport()->mapToGlobal(pos)); });
    connect(txtEdit, &QLineEdit::textChanged, this, &frmWriteEPCgen2::onEditChanged);
    connect(cbSerialNumber, &QComboBox::editTextChanged, this, [this](const QString &text) {
        const QString clean = TagFunctionSequence::cleanHex(text);
        if (clean == text)
            return;
        const int caret = cbSerialNumber->lineEdit()->cursorPosition();
        // Blocked so that the corrected text does not run this handler again. Setting a text moves
        // the caret to its end, which is why the old position is put back.
        const QSignalBlocker quiet(cbSerialNumber);
        cbSerialNumber->setEditText(clean);
        cbSerialNumber->lineEdit()->setCursorPosition(caret);
    });
    // The text is set without m_writingEdit, so onEditChanged() treats it like typing and puts the
    // number into the selected row.
    connect(cmdSerialNumberToText, &QPushButton::clicked, this, [this] {
        if (!cbSerialNumber->currentText().isEmpty())
            txtEdit->setText(cbSerialNumber->currentText());
    });
    connect(cmdRefresh, &QPushButton::clicked, this, &frmWriteEPCgen2::refreshSerialNumbers);
    connect(chkAutoRefresh, &QCheckBox::toggled, this, [this](bool on) {
        if (m_services.tagOps)
            m_services.tagOps->tagFunctionsAutoRefresh = on;
    });
    // The number of rows changes between two openings of the menu, so the entry is enabled or
    // disabled each time it opens.
    connect(mnuFile, &QMenu::aboutToShow, this,
            [this] { mnuFileSaveAsTemplate->setEnabled(m_sequence.rowCount() > 0); });
    connect(mnuFileSaveAsTemplate, &QAction::triggered, this, &frmWriteEPCgen2::saveAsTemplate);
    connect(close, &QAction::triggered, this, &QDialog::reject);
    connect(mnuPopUpInsert, &QMenu::aboutToShow, this, [this] {
        const bool selected = m_sequence.selectedRow() >= 0;
        mnuEraseLine->setEnabled(selected);
        mnuEraseBlock->setEnabled(selected);
    });
    connect(mnuClearList, &QAction::triggered, this, &frmWriteEPCgen2::startNewSequence);
    connect(mnuEraseLine, &QAction::triggered, this, &frmWriteEPCgen2::eraseLine);
    connect(mnuEraseBlock, &QAction::triggered, this, &frmWriteEPCgen2::eraseBlock);
    connect(cmdOk, &QPushButton::clicked, this, &frmWriteEPCgen2::sendSequence);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    if (m_services.broadcaster)
        connect(m_services.broadcaster, &CSender::broadcast, this, &frmWriteEPCgen2::onBroadcast);

    // Load.
    if (m_services.placement)
        chkOnTop->setChecked(m_services.placement->getSettingNumber(
                                 PlacementSection, QStringLiteral("OnTop"), 0) != 0);
    refreshSerialNumbers();
    m_sequence.loadOpcodeLists(*m_services.ini);
    // The list shows the text, but appendSelectedOpcode() works with the number stored here, which
    // also marks the headings.
    for (const transponder::OpcodeEntry &e : m_sequence.opcodeEntries()) {
        auto *item = new QListWidgetItem(e.text, lbOpCodes);
        item->setData(Qt::UserRole, e.itemData);
    }
    lbOpCodes->setCurrentRow(m_sequence.initialOpcodeIndex());
    startNewSequence();
    fillTemplateMenu();
    const bool autoRefresh = m_services.ini->GetNumber(TagFunctionsSection, AutoRefreshKey, 0) != 0;
    // Set directly too, because setChecked() below emits toggled only on a change: with a stored 0
    // the box is already unticked and its handler does not run.
    if (m_services.tagOps)
        m_services.tagOps->tagFunctionsAutoRefresh = autoRefresh;
    chkAutoRefresh->setChecked(autoRefresh);
}

// Rebuilds the tree with one top-level item for each row, in the order of the model. The rest of
// the dialog uses an item's index as its row number, so this match has to hold.
void frmWriteEPCgen2::showRows()
{
    // Clearing the tree and setting the current item would otherwise emit currentItemChanged and
    // call selectRow() in the middle of the rebuild.
    const QSignalBlocker quiet(lv);
    lv->clear();
    QList<QTreeWidgetItem *> items;
    for (const SequenceRow &row : m_sequence.rows()) {
        auto *item = new QTreeWidgetItem({row.field, row.contents});
        if (row.bold) {
            QFont font = item->font(0);
            font.setBold(true);
            item->setFont(0, font);
            item->setFont(1, font);
        }
        items << item;
    }
    lv->addTopLevelItems(items);
    const int selected = m_sequence.selectedRow();
    if (selected >= 0) {
        lv->setCurrentItem(lv->topLevelItem(selected));
        lv->scrollToItem(lv->topLevelItem(selected));
    }
}

// Without rows there is nothing to send or edit. With rows, the title and text of the editor are
// left to editSelectedField().
void frmWriteEPCgen2::updateControls()
{
    const bool any = m_sequence.rowCount() > 0;
    cmdOk->setEnabled(any);
    txtEdit->setEnabled(any);
    if (!any) {
        // Blocked because clearing the text would run onEditChanged(), which writes into the
        // model.
        const QSignalBlocker quiet(txtEdit);
        txtEdit->clear();
        fraEdit->setTitle(QString());
    }
}

// Tells the model where the next opcode goes and words the button to match: insert within the
// sequence, append at its end. Without an insertion point the previous wording stays.
void frmWriteEPCgen2::setCurrentRow(int row)
{
    m_sequence.setCurrentRow(row);
    if (m_sequence.insertionRow() < 0)
        return;
    const bool within = m_sequence.insertsWithin();
    cmdOpCode->setText(within ? QStringLiteral("<-- Insert") : QStringLiteral("<-- Append"));
    lbOpCodes->setToolTip(within ? InsertTip : AppendTip);
}

// Opens the selected row in the editor, or changes nothing if the model has no field to edit
// there. The row also becomes the insertion point, so the next opcode goes where the operator is
// editing.
void frmWriteEPCgen2::editSelectedField()
{
    const std::optional<QString> contents = m_sequence.editSelectedField();
    if (!contents)
        return;
    const int row = m_sequence.selectedRow();
    fraEdit->setTitle(QStringLiteral("&FIELD : ") + m_sequence.rows()[row].field);
    {
        // The flag tells onEditChanged() that this text comes from the model and must not be
        // written back to it.
        m_writingEdit = true;
        txtEdit->setText(*contents);
        m_writingEdit = false;
    }
    if (QTreeWidgetItem *item = lv->topLevelItem(row)) {
        item->setText(1, *contents);
        // The row is already selected in the model; without the blocker, making it current could
        // call selectRow() again.
        const QSignalBlocker quiet(lv);
        lv->setCurrentItem(item);
        lv->scrollToItem(item);
    }
    enableSerialNumberControls(true);
    setCurrentRow(row);
}

void frmWriteEPCgen2::selectRow(int row)
{
    m_sequence.select(row);
    editSelectedField();
}

// Takes over what the operator typed: cleaned first, then stored in the model, then shown in the
// tree, so all three hold the same text.
void frmWriteEPCgen2::onEditChanged(const QString &text)
{
    if (m_writingEdit)
        return;
    const QString clean = TagFunctionSequence::cleanHex(text);
    if (clean != text) {
        // Replacing the text would send the caret to the end and make corrections in the middle of
        // a field awkward, so its position is kept.
        const int caret = txtEdit->cursorPosition();
        m_writingEdit = true;
        txtEdit->setText(clean);
        txtEdit->setCursorPosition(caret);
        m_writingEdit = false;
    }
    m_sequence.setSelectedContents(clean);
    if (QTreeWidgetItem *item = lv->topLevelItem(m_sequence.selectedRow()))
        item->setText(1, clean);
}

// If the model cannot move the selection, editor and caret stay as they are. After a move the
// whole text is selected, so that typing replaces it.
void frmWriteEPCgen2::moveSelection(int delta)
{
    if (!m_sequence.moveSelection(delta))
        return;
    editSelectedField();
    txtEdit->selectAll();
}

void frmWriteEPCgen2::enableSerialNumberControls(bool on)
{
    fraSerialNo->setEnabled(on);
    cbSerialNumber->setEnabled(on);
    cmdSerialNumberToText->setEnabled(on);
    cmdRefresh->setEnabled(on);
}

void frmWriteEPCgen2::refreshSerialNumbers()
{
    const QSignalBlocker quiet(cbSerialNumber);
    transponderui::copySerialNumbers(cbSerialNumber, m_services);
    if (cbSerialNumber->count() > 0)
        cbSerialNumber->setCurrentIndex(0);
}

// Both codes mean that the list may have changed. With auto refresh unticked the box keeps its
// contents until the refresh button is used.
void frmWriteEPCgen2::onBroadcast(qint16 code)
{
    if ((code == CSender::SerialNumberAdded || code == CSender::SerialNumberListChanged) &&
        chkAutoRefresh->isChecked())
        refreshSerialNumbers();
}

void frmWriteEPCgen2::showInvalidDefinition(const QString &definition)
{
    if (m_services.presenter)
        m_services.presenter(QStringLiteral("Invalid string definition : \n\n") + definition,
                             QStringLiteral("Tavro : error"), MsgBox::Exclamation);
}

// Serves the double click, the button and the Insert key. Headings in the list are not opcodes and
// are skipped.
void frmWriteEPCgen2::appendSelectedOpcode()
{
    QListWidgetItem *item = lbOpCodes->currentItem();
    if (!item)
        return;
    const qint32 itemData = item->data(Qt::UserRole).toInt();
    if (itemData == TagFunctionSequence::HeadingItemData)
        return;
    QString invalid;
    if (!m_sequence.appendOpcode(itemData, &invalid))
        showInvalidDefinition(invalid);
    // Redrawn after an invalid definition as well, so the tree shows what the model holds in
    // either case.
    showRows();
    updateControls();
    editSelectedField();
    txtEdit->setFocus();
}

void frmWriteEPCgen2::startNewSequence()
{
    m_sequence.startNewSequence();
    showRows();
    updateControls();
    editSelectedField();
}

// A row is selected whenever this or eraseBlock() is called: the menu entries are disabled without
// a selection, and the Delete key tests for one.
void frmWriteEPCgen2::eraseLine()
{
    m_sequence.eraseLine();
    showRows();
    updateControls();
}

void frmWriteEPCgen2::eraseBlock()
{
    m_sequence.eraseBlock(m_sequence.selectedRow());
    showRows();
    updateControls();
}

void frmWriteEPCgen2::fillTemplateMenu()
{
    // Clearing the menu also deletes its old entries together with their connections, so refilling
    // it after a save leaves no duplicates.
    mnuFileLoadValuesFromIni->clear();
    const QStringList names = TagFunctionSequence::templateNames(*m_services.ini);
    for (const QString &name : names) {
        QAction *a = mnuFileLoadValuesFromIni->addAction(name);
        a->setObjectName(QStringLiteral("mnuTemplate"));
        // The name is captured by value because the list it comes from ends with this method.
        connect(a, &QAction::triggered, this, [this, name] { loadTemplate(name); });
    }
    mnuFileLoadValuesFromIni->setEnabled(!names.isEmpty());
}

void frmWriteEPCgen2::loadTemplate(const QString &name)
{
    m_sequence.loadTemplate(*m_services.ini, name);
    showRows();
    updateControls();
    editSelectedField();
}

// A missing askTemplateName counts as a cancelled question. The menu is refilled after saving, so
// the new template can be loaded at once.
void frmWriteEPCgen2::saveAsTemplate()
{
    const std::optional<QString> name = askTemplateName ? askTemplateName() : std::nullopt;
    if (!name || name->isEmpty())
        return;
    m_sequence.saveTemplate(*m_services.ini, *name);
    fillTemplateMenu();
}

// If the model yields no frame, nothing is sent. The window closes in both cases unless it is to
// stay open, and it closes through reject(), so the dialog's result does not tell whether
// something was sent.
void frmWriteEPCgen2::sendSequence()
{
    if (const auto frame = m_sequence.frame())
        modTagFunctions::send(*m_services.sender, *frame);
    if (!chkOnTop->isChecked())
        reject();
}

void frmWriteEPCgen2::showPopupMenu(const QPoint &globalPos)
{
    // popup() returns at once; the entries take effect through the connections made in the
    // constructor.
    mnuPopUpInsert->popup(globalPos);
}

void frmWriteEPCgen2::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    transponderui::restorePlacement(m_services, this, PlacementSection);
}

// Returning true keeps a key from the widget it was meant for. Mouse presses and focus changes are
// only observed and go on as usual, so the tree still selects the row that was clicked.
bool frmWriteEPCgen2::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lv->viewport() && event->type() == QEvent::MouseButtonPress) {
        // The row under the pointer, or none, is where the next operation
        // goes.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        QTreeWidgetItem *item = lv->itemAt(mouse->position().toPoint());
        // Empty space below the rows gives -1 and so leads to no particular row. Right clicks pass
        // here too, before their menu opens.
        setCurrentRow(item ? lv->indexOfTopLevelItem(item) : -1);
    } else if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (watched == lbOpCodes && key->key() == Qt::Key_Insert) {
            appendSelectedOpcode();
            // appendSelectedOpcode() moved the focus to the field editor. Taking it back lets the
            // operator insert several opcodes in a row by keyboard.
            lbOpCodes->setFocus();
            return true;
        }
        if (watched == lv) {
            if (key->key() == Qt::Key_Insert || key->key() == ContextMenuKey) {
                // A key press has no pointer position, so the menu opens in the middle of the
                // current row.
                const QRect r = lv->visualItemRect(lv->currentItem());
                showPopupMenu(lv->viewport()->mapToGlobal(r.center()));
                return true;
            }
            if (key->key() == Qt::Key_Delete && m_sequence.selectedRow() >= 0) {
                // The keypad flag is removed first, so the Delete key of the number pad works
                // alike: Shift with the keypad flag leaves Shift and erases the block. Ctrl and
                // Shift together do not equal Shift, so they erase one line.
                if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier)
                    eraseBlock();
                else
                    eraseLine();
                return true;
            }
        }
        if (watched == txtEdit) {
            // Up and Down have no use in a one-line editor, so they step through the fields; Left
            // and Right still move the caret.
            switch (key->key()) {
            case Qt::Key_Down:
            case Qt::Key_PageDown:
                moveSelection(+1);
                return true;
            case Qt::Key_Up:
            case Qt::Key_PageUp:
                moveSelection(-1);
                return true;
            default:
                break;
            }
        }
    } else if (watched == txtEdit && event->type() == QEvent::FocusIn) {
        txtEdit->selectAll();
        lblEditHint->setVisible(true);
    } else if (watched == txtEdit && event->type() == QEvent::FocusOut) {
        lblEditHint->setVisible(false);
    } else if (watched == lbOpCodes && event->type() == QEvent::FocusIn) {
        // While the opcode list has the focus, Enter appends the opcode instead of sending the
        // sequence. Leaving the list makes Send the default button again.
        cmdOpCode->setDefault(true);
    } else if (watched == lbOpCodes && event->type() == QEvent::FocusOut) {
        cmdOk->setDefault(true);
    }
    return QDialog::eventFilter(watched, event);
}

void frmWriteEPCgen2::done(int result)
{
    // Saved before the base class closes the dialog. Every way out through accept() or reject()
    // passes here, so the pin and auto refresh are stored after a cancel too.
    transponderui::savePlacement(m_services, this, PlacementSection, chkOnTop->isChecked());
    // Ticked is written as -1. The constructor tests for a value other than 0, so a 1 in the ini
    // file counts as ticked as well.
    m_services.ini->WriteNumber(TagFunctionsSection, AutoRefreshKey,
                                chkAutoRefresh->isChecked() ? -1 : 0);
    QDialog::done(result);
}
