/*
 * Builds the control window of tag capture: an editable tree of serial numbers, groups and
 * captions, plus the buttons that open and lay out the capture boxes. The tree is the working
 * copy; buildCaptureTable copies it into the shared modTagBoxes, where reads are counted. Counted
 * reads come back through tagGelesen, which hands them to the visible boxes. The constructor
 * switches capture on and registers the window as listener; unload reverses both, saves the
 * settings and deletes the boxes, whether closeEvent or the destructor gets there first. Hooks in
 * m_services replace the built-in dialogs where they are set.
 */
#include "frmPutTagsIntoAbox.h"

#include "CIniFile.h"
#include "CSender.h"
#include "ColorRef.h"
#include "ProgramTitle.h"
#include "TagListFile.h"
#include "Windows.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString ListFrameText = QStringLiteral("Taglist (serial numbers to capture)");
const QString WindowCaption = QStringLiteral("Tag Capture Control");
// At 96 dpi a pixel is 15 twips: 800 / 15 = 53 and 900 / 15 = 60.
constexpr int GroupColumnWidth = 53;   // 800 twips
constexpr int CaptionColumnWidth = 60; // 900 twips
const QString PlacementKey = QStringLiteral("TAGCAPTURECONTROLWINDOW");

const QString HelpGroup = QStringLiteral(
    "Click on [0] - [9] to assign a group number to all selected items in the taglist.\r\n"
    "Tags in a group are displayed in the group color.\r\n\r\n"
    "Click with right mouse button on [0] - [9] to edit colors.");
const QString HelpCaption =
    QStringLiteral("You can change the caption for each tag displayed.\r\n"
                   "Enter the new caption in the textbox and click [assign caption] "
                   "to assign this caption to all selected items in the taglist.");
const QString HelpBoxes = QStringLiteral(
    "You can open up to 5 windows (capture boxes) to display all or different groups of tags.\r\n"
    "Use the [Group selection] menu in the boxes to select wich group of tags to display.");

// Wait cursor for the length of a scope. Qt stacks override cursors, so each set needs exactly one
// restore; the destructor does it on every way out, early returns and nested scopes included.
struct BusyCursor
{
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// Both tags and ini are kept as references and used until unload, so they must outlive the window;
// broadcaster may be null. After the widgets are made the order matters: settings are loaded
// before anything reads them, the list is reloaded before the table is built, and the table is
// built before the first box opens.
frmPutTagsIntoAbox::frmPutTagsIntoAbox(modTagBoxes &tags, CIniFile &ini, CSender *broadcaster,
                                       Services services, QWidget *parent)
    : QMainWindow(parent)
    , m_tags(tags)
    , m_ini(ini)
    , m_broadcaster(broadcaster)
    , m_services(std::move(services))
    , m_list(new QTreeWidget)
    , m_listFrame(new QGroupBox(ListFrameText))
    , m_txtNo(new QLineEdit)
    , m_tagsPerRow(new QComboBox)
    , m_hiLite(new QComboBox)
    , m_backStyle(new QCheckBox(QStringLiteral(" '0'-Tags with group color")))
    , m_timerTagsPerRow(new QTimer(this))
{
    setWindowTitle(WindowCaption);
    auto *central = new QWidget;
    auto *top = new QVBoxLayout(central);

    // Tag list with caption and group frames.
    auto *listLayout = new QVBoxLayout(m_listFrame);
    m_list->setColumnCount(3);
    m_list->setHeaderLabels(
        {QStringLiteral("SerialNo"), QStringLiteral("Group"), QStringLiteral("Caption")});
    m_list->setRootIsDecorated(false);
    m_list->setColumnWidth(0, m_list->width() * 6 / 10);
    m_list->setColumnWidth(1, GroupColumnWidth);
    m_list->setColumnWidth(2, CaptionColumnWidth);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->header()->setSectionsClickable(true);
    // The direction flips after each click, whichever column was hit. Sorting moves the rows
    // themselves, so the next table build or save takes the new order. Cells are compared as text,
    // so "10" comes before "2" in ascending order.
    connect(m_list->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        m_list->sortItems(column, m_sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
        m_sortDescending = !m_sortDescending;
    });
    listLayout->addWidget(m_list);
    auto *captionFrame = new QGroupBox(QStringLiteral("set caption"));
    auto *captionLayout = new QHBoxLayout(captionFrame);
    auto *assign = new QPushButton(QStringLiteral("Assign Caption"));
    connect(assign, &QPushButton::clicked, this, [this] { assignCaption(m_txtNo->text()); });
    captionLayout->addWidget(m_txtNo);
    captionLayout->addWidget(assign);
    captionLayout->addWidget(helpButton(HelpCaption));
    listLayout->addWidget(captionFrame);
    auto *groupFrame = new QGroupBox(QStringLiteral("assign group"));
    auto *groupLayout = new QHBoxLayout(groupFrame);
    for (int g = 0; g < 10; ++g) {
        auto *b = new QPushButton(QString::number(g));
        b->setContextMenuPolicy(Qt::CustomContextMenu);
        // g is captured by value, as the lambda runs long after the loop variable is gone.
        connect(b, &QPushButton::clicked, this, [this, g] { assignGroup(g); });
        // The custom menu policy turns a right click into this signal, which leaves the left click
        // free for assigning the group.
        connect(b, &QPushButton::customContextMenuRequested, this, [this, g] {
            const QColor c =
                QColorDialog::getColor(colorref::toQColor(m_tags.settings.ColorX[g]), this);
            // A cancelled dialog returns an invalid color; the group then keeps the one it has.
            if (!c.isValid())
                return;
            m_tags.settings.ColorX[g] = colorref::fromQColor(c);
            saveCaptureSettings();
            paintGroupButton(g);
        });
        m_groupButtons[static_cast<size_t>(g)] = b;
        groupLayout->addWidget(b);
    }
    groupLayout->addWidget(helpButton(HelpGroup));
    listLayout->addWidget(groupFrame);
    top->addWidget(m_listFrame);

    auto *addAll =
        new QPushButton(QStringLiteral("Add All Tags from Tavro Data Window to Capture List"));
    connect(addAll, &QPushButton::clicked, this, &frmPutTagsIntoAbox::addFromDataWindow);
    auto *build = new QPushButton(QStringLiteral("Build Capture Boxes from Taglist"));
    connect(build, &QPushButton::clicked, this, &frmPutTagsIntoAbox::buildBoxesFromList);
    auto *reset = new QPushButton(QStringLiteral("Reset All Tag Counters"));
    reset->setDefault(true);
    connect(reset, &QPushButton::clicked, this, [this] { resetRequest(0); });
    top->addWidget(addAll);
    top->addWidget(build);
    top->addWidget(reset);

    auto *boxesFrame = new QGroupBox(QStringLiteral("capture boxes"));
    auto *boxesLayout = new QVBoxLayout(boxesFrame);
    auto *layoutFrame = new QGroupBox(QStringLiteral("Layout"));
    auto *lg = new QGridLayout(layoutFrame);
    lg->addWidget(new QLabel(QStringLiteral("Tags per row")), 0, 0);
    lg->addWidget(m_tagsPerRow, 0, 1);
    lg->addWidget(new QLabel(QStringLiteral("HiLite mode")), 1, 0);
    lg->addWidget(m_hiLite, 1, 1);
    lg->addWidget(m_backStyle, 2, 0, 1, 2);
    boxesLayout->addWidget(layoutFrame);
    auto *switchFrame = new QGroupBox(QStringLiteral("switch to box"));
    auto *sl = new QHBoxLayout(switchFrame);
    for (int i = 0; i < BoxCount; ++i) {
        // The "&" makes the letter a keyboard mnemonic: i = 0 gives "&A", reached with Alt+A.
        auto *b = new QPushButton(QStringLiteral("&") + QChar(u'A' + i));
        b->setCheckable(true);
        // A click toggles the checkable button by itself. showBox ends by checking it again, so a
        // click on the button of an open box brings that box forward and does not release the
        // button.
        connect(b, &QPushButton::clicked, this, [this, i] { showBox(i); });
        m_boxButtons[static_cast<size_t>(i)] = b;
        sl->addWidget(b);
    }
    sl->addWidget(helpButton(HelpBoxes));
    boxesLayout->addWidget(switchFrame);
    auto *front = new QPushButton(QStringLiteral("Show All Active Boxes (Bring to Front)"));
    front->setToolTip(QStringLiteral("bring all active boxes to front"));
    connect(front, &QPushButton::clicked, this, [this] {
        for (frmTagBox *b : m_boxes)
            if (b && b->isVisible())
                b->raise();
    });
    boxesLayout->addWidget(front);
    top->addWidget(boxesFrame);
    setCentralWidget(central);

    QMenu *file = menuBar()->addMenu(QStringLiteral("File"));
    file->addAction(QStringLiteral("Open Taglist..."), QKeySequence(QStringLiteral("Ctrl+O")), this,
                    [this] {
                        const QString p = QFileDialog::getOpenFileName(
                            this, QStringLiteral("load serialNo list"), m_tags.settings.TagListFile,
                            QStringLiteral("SerialNo lists (*.txt);;All (*.*)"));
                        // An empty name means that the dialog was cancelled.
                        if (!p.isEmpty())
                            openTagList(p);
                    });
    QAction *saveAs = file->addAction(
        QStringLiteral("Save Taglist as..."), QKeySequence(QStringLiteral("Ctrl+S")), this, [this] {
            const QString p = QFileDialog::getSaveFileName(
                this, QStringLiteral("save serialNo list"), m_tags.settings.TagListFile,
                QStringLiteral("SerialNoLists (*.txt);;All (*.*)"));
            if (!p.isEmpty())
                saveTagListAs(p);
        });
    connect(file, &QMenu::aboutToShow, this,
            [this, saveAs] { saveAs->setEnabled(m_list->topLevelItemCount() > 0); });
    QMenu *edit = menuBar()->addMenu(QStringLiteral("Edit"));
    QAction *remove = edit->addAction(QStringLiteral("Remove selected"), this,
                                      &frmPutTagsIntoAbox::removeSelected);
    edit->addSeparator();
    QAction *autoindex = edit->addAction(QStringLiteral("Auto&index selected"), this,
                                         &frmPutTagsIntoAbox::autoindexSelected);
    edit->addSeparator();
    edit->addAction(QStringLiteral("Select all"), QKeySequence(QStringLiteral("Ctrl+A")), m_list,
                    [this] { m_list->selectAll(); });
    edit->addAction(QStringLiteral("Invert selection"), this, [this] {
        for (int i = 0; i < m_list->topLevelItemCount(); ++i)
            m_list->topLevelItem(i)->setSelected(!m_list->topLevelItem(i)->isSelected());
    });
    // Runs right before the menu opens, both from the menu bar and as the context menu of the
    // list, since the two share this one menu.
    connect(edit, &QMenu::aboutToShow, this, [this, remove, autoindex] {
        const bool any = !m_list->selectedItems().isEmpty();
        remove->setEnabled(any);
        autoindex->setEnabled(any);
    });
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The point arrives in coordinates of the viewport, not of the tree with its header, so the
    // viewport has to map it to the screen.
    connect(m_list, &QTreeWidget::customContextMenuRequested, this,
            [this, edit](const QPoint &p) { edit->popup(m_list->viewport()->mapToGlobal(p)); });

    // Each start() restarts the wait, so stepping quickly through several values lays the boxes
    // out once, TagsPerRowDebounceMs after the last change.
    m_timerTagsPerRow->setSingleShot(true);
    m_timerTagsPerRow->setInterval(TagsPerRowDebounceMs);
    connect(m_timerTagsPerRow, &QTimer::timeout, this, &frmPutTagsIntoAbox::tagsPerRowTimerFired);

    // Load.
    if (m_broadcaster)
        connect(m_broadcaster, &CSender::broadcast, this, &frmPutTagsIntoAbox::onBroadcast);
    // From here on countTagInBox lets reads through; while the flag is false it drops them at
    // once.
    m_tags.captureWindowOpen = true;
    m_tags.setListener(this);
    m_tags.settings.load(m_ini);
    if (m_services.windows)
        m_services.windows->restorePositionOrCentre(this, PlacementKey);
    // The item data holds the value itself: findData turns a stored number into a row, and
    // currentData turns the row back into the number.
    for (int i = 1; i <= 100; ++i)
        m_tagsPerRow->addItem(QString::number(i), i);
    m_hiLite->addItem(QStringLiteral("none"), 0);
    m_hiLite->addItem(QStringLiteral("each read"), 1);
    m_hiLite->addItem(QStringLiteral("last read"), 2);
    // Must come before buildCaptureTable, so that a list the user accepts is already in the tree
    // when the table is built from it.
    offerTagListReload();
    buildCaptureTable();
    bool any = false;
    if (m_tags.settings.RestoreBoxes)
        for (int i = 0; i < BoxCount; ++i)
            if (CaptureSettings::loadBoxFlag(m_ini, i)) {
                showBox(i);
                any = true;
            }
    // With RestoreBoxes off, or with no stored flag set, the first box opens, so the window starts
    // with at least one.
    if (!any)
        showBox(0);
    // Both combo boxes are connected only after they are filled. The first addItem selects row 0
    // and emits the signal, which would start the timer here and overwrite the loaded HiLiteMode
    // below.
    connect(m_tagsPerRow, &QComboBox::currentIndexChanged, this,
            [this] { m_timerTagsPerRow->start(); });
    connect(m_hiLite, &QComboBox::currentIndexChanged, this, [this] {
        m_tags.settings.HiLiteMode = static_cast<qint16>(m_hiLite->currentData().toInt());
        for (frmTagBox *b : m_boxes)
            if (b)
                b->hiLiteMode = m_tags.settings.HiLiteMode;
    });
    const int perRow = m_tagsPerRow->findData(static_cast<int>(m_tags.settings.TagsPerRow));
    // Row 0 is already selected after filling, so choosing it again would emit nothing. Going
    // through -1 makes the next call a real change, and the timer starts and carries the stored
    // value to the boxes.
    m_tagsPerRow->setCurrentIndex(-1);
    m_tagsPerRow->setCurrentIndex(perRow);
    // The row has to be looked up first, because going to -1 runs the handler and sets HiLiteMode
    // to 0 for a moment. The second call puts the stored mode back and hands it to the open boxes.
    // A stored mode that is not among the items gives -1, and HiLiteMode then stays 0.
    const int mode = m_hiLite->findData(static_cast<int>(m_tags.settings.HiLiteMode));
    m_hiLite->setCurrentIndex(-1);
    m_hiLite->setCurrentIndex(mode);
    for (int g = 0; g < 10; ++g)
        paintGroupButton(g);
    // Only widgets that exist at this point get the filter; a control created after the loop would
    // not have its keys previewed.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
    m_backStyle->setChecked(m_tags.settings.BackStyleNumber != 0);
    // setChecked does not emit clicked, so setting the box from code neither saves the settings
    // nor repaints.
    connect(m_backStyle, &QCheckBox::clicked, this, [this](bool on) {
        m_tags.settings.BackStyleNumber = on ? 1 : 0;
        saveCaptureSettings();
        for (frmTagBox *b : m_boxes)
            if (b)
                b->update();
    });
}

frmPutTagsIntoAbox::~frmPutTagsIntoAbox()
{
    // Ending the program with the window open unloads it as a close does.
    unload();
}

// Takes effect once: after a close the destructor finds m_unloaded set and returns. The waiting
// timer is settled before the save so that its value is stored, and the listener is removed before
// the boxes are deleted so that a read can no longer be passed on to one of them.
void frmPutTagsIntoAbox::unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    // A tiles-per-row choice still waiting for its timer is kept too.
    if (m_timerTagsPerRow->isActive()) {
        m_timerTagsPerRow->stop();
        m_tags.settings.TagsPerRow = static_cast<qint16>(m_tagsPerRow->currentData().toInt());
    }
    saveCaptureSettings();
    if (m_services.windows)
        m_services.windows->saveWindowPosition(this, PlacementKey);
    m_tags.captureWindowOpen = false;
    m_tags.setListener(nullptr);
    if (m_broadcaster)
        disconnect(m_broadcaster, nullptr, this, nullptr);
    // The loop variable is a reference so that the null lands in the array, where the other loops
    // test for it before they touch a box.
    for (frmTagBox *&b : m_boxes) {
        delete b; // the Box keys stay, so RestoreBoxes can reopen them
        b = nullptr;
    }
}

void frmPutTagsIntoAbox::closeEvent(QCloseEvent *event)
{
    // Closing is never refused; a closed window counts nothing and its boxes
    // go with it. Opening it again builds it anew.
    unload();
    QMainWindow::closeEvent(event);
}

// Places the boxes that were opened while this window was still hidden, as those from the
// constructor are, since placeBeside needs its real position. Each mark is cleared on use, so
// showing the window again leaves the boxes where the user has moved them.
void frmPutTagsIntoAbox::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    for (int i = 0; i < BoxCount; ++i)
        if (m_unplacedBoxes[static_cast<size_t>(i)]) {
            m_unplacedBoxes[static_cast<size_t>(i)] = false;
            if (frmTagBox *b = m_boxes[static_cast<size_t>(i)])
                placeBeside(b, i);
        }
}

// Without a showMessage hook the text appears in a modal box, and the call returns only after the
// user has closed it.
void frmPutTagsIntoAbox::showMessage(const QString &text)
{
    if (m_services.showMessage) {
        m_services.showMessage(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, programTitle(), text, QMessageBox::Ok, this);
    box.exec();
}

QPushButton *frmPutTagsIntoAbox::helpButton(const QString &text)
{
    auto *b = new QPushButton(QStringLiteral("?"));
    // The lambda keeps its own copy of text, since it runs on a later click when the caller's
    // string may be gone.
    connect(b, &QPushButton::clicked, this, [this, text] {
        if (m_services.showInfo)
            m_services.showInfo(text);
        else
            QMessageBox::information(this, programTitle(), text);
    });
    return b;
}

// A handler reports a key as used up by setting keyCode to 0, which both callers test for. Without
// a handler the code stays unchanged and the key goes its normal way.
void frmPutTagsIntoAbox::handleShortcutKey(int &keyCode, int shift)
{
    if (m_services.handleShortcutKey)
        m_services.handleShortcutKey(keyCode, shift);
}

void frmPutTagsIntoAbox::keyPressEvent(QKeyEvent *event)
{
    int key = event->key();
    handleShortcutKey(key, static_cast<int>(event->modifiers()));
    if (key == 0)
        event->accept();
    else
        QMainWindow::keyPressEvent(event);
}

// Returning true stops the event before the child control sees it. Delete is tested after the
// shortcut handler, so a handler that uses up Delete also prevents the removal. Only the list
// reacts to it; in the caption field Delete still edits the text.
bool frmPutTagsIntoAbox::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched != this) {
        // Key preview: the shortcut handler sees keys of the child controls first.
        auto *key = static_cast<QKeyEvent *>(event);
        int code = key->key();
        handleShortcutKey(code, static_cast<int>(key->modifiers()));
        if (code == 0)
            return true;
    }
    if (watched == m_list && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        removeSelected();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Starts from the button's own palette and changes a single role, so its other colors stay as they
// are. Call it again after each change of ColorX[g], as the button holds a copy of the color.
void frmPutTagsIntoAbox::paintGroupButton(int g)
{
    QPushButton *b = m_groupButtons[static_cast<size_t>(g)];
    QPalette p = b->palette();
    p.setColor(QPalette::Button, colorref::toQColor(m_tags.settings.ColorX[g]));
    b->setPalette(p);
    b->setAutoFillBackground(true);
}

// Codes other than ClearWindows are ignored; that one does the same as the reset button.
void frmPutTagsIntoAbox::onBroadcast(qint16 code)
{
    if (code == CSender::ClearWindows)
        resetRequest(0);
}

// While m_quiet is set showBox returns at once, so a change of the check state made here cannot
// lead to opening a box.
void frmPutTagsIntoAbox::setButtonQuietly(QPushButton *button, bool checked)
{
    m_quiet = true;
    button->setChecked(checked);
    m_quiet = false;
}

// Returns the rows in their present order on screen, so sorting the tree changes the entry numbers
// of the next table. Columns 0, 1 and 2 match the field order of ListedTag.
std::vector<modTagBoxes::ListedTag> frmPutTagsIntoAbox::listedTags() const
{
    std::vector<modTagBoxes::ListedTag> out;
    out.reserve(static_cast<size_t>(m_list->topLevelItemCount()));
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *it = m_list->topLevelItem(i);
        out.push_back({it->text(0), it->text(1), it->text(2)});
    }
    return out;
}

// Fills the tree only. The capture table is a separate copy, renewed by buildCaptureTable: the
// constructor calls it after the reload, and buildBoxesFromList when the user asks for it.
void frmPutTagsIntoAbox::setListedTags(const std::vector<modTagBoxes::ListedTag> &list)
{
    m_list->clear();
    QList<QTreeWidgetItem *> items;
    items.reserve(static_cast<qsizetype>(list.size()));
    for (const auto &t : list)
        items.append(new QTreeWidgetItem(QStringList{t.serialNo, t.group, t.caption}));
    m_list->addTopLevelItems(items);
    updateListCaption();
}

void frmPutTagsIntoAbox::updateListCaption()
{
    const int n = m_list->topLevelItemCount();
    // Four rows give a title ending in " - 4 "; an empty list shows the plain text.
    m_listFrame->setTitle(n == 0 ? ListFrameText : ListFrameText + QStringLiteral(" - %1 ").arg(n));
}

// Each call makes new entries, so all counters start again from zero. This also holds for
// assigning a group or caption and for removing tags, which end here.
void frmPutTagsIntoAbox::buildCaptureTable()
{
    m_tags.buildTable(listedTags());
}

// Called from countTagInBox once the entry has its new count and text. A hidden box misses the
// call but not the count, which is kept in the shared table.
void frmPutTagsIntoAbox::tagGelesen(const QString &serial, qint16 readerNo)
{
    for (frmTagBox *b : m_boxes)
        if (b && b->isVisible())
            b->tagGelesen(serial, readerNo);
}

// The table is cleared first, so a box that looks at it during Reset finds zeros. The argument has
// no influence; all boxes are reset.
void frmPutTagsIntoAbox::resetRequest(int)
{
    m_tags.clearTagBoxCounts();
    for (frmTagBox *b : m_boxes)
        if (b)
            b->Reset();
}

// Clears the stored flag so that the next start does not reopen the box, whereas unload leaves the
// flags alone. The pointer in m_boxes is kept, and showBox shows that same box again.
void frmPutTagsIntoAbox::ClosedByUser(int box)
{
    CaptureSettings::saveBoxFlag(m_ini, box, false);
    setButtonQuietly(m_boxButtons[static_cast<size_t>(box)], false);
}

// An empty text brings the normal window title back.
void frmPutTagsIntoAbox::showInfo(const QString &text)
{
    setWindowTitle(text.isEmpty() ? WindowCaption : text);
}

void frmPutTagsIntoAbox::bringControlToFront()
{
    Windows::bringToFront(this);
}

void frmPutTagsIntoAbox::saveCaptureSettings()
{
    m_tags.settings.save(m_ini);
}

// Creates the box on first use and shows the existing one afterwards, so a box keeps its state
// between calls.
void frmPutTagsIntoAbox::showBox(int i)
{
    if (m_quiet)
        return;
    {
        BusyCursor busy;
        // b refers to the array slot itself, so the assignment below also stores the new box in
        // m_boxes.
        frmTagBox *&b = m_boxes[static_cast<size_t>(i)];
        if (!b) {
            b = new frmTagBox(m_tags, *this, i, m_services.windows);
            // Placed beside this window, once it is on screen.
            if (!b->placementRestored()) {
                if (isVisible())
                    placeBeside(b, i);
                else
                    m_unplacedBoxes[static_cast<size_t>(i)] = true;
            }
            b->buildDisplay();
        }
        b->show();
        b->raise();
        // The constructor reads this flag at the next start and reopens the box if RestoreBoxes is
        // on.
        CaptureSettings::saveBoxFlag(m_ini, i, true);
        m_boxButtons[static_cast<size_t>(i)]->setToolTip(b->boxCaptionPrefix());
    }
    setButtonQuietly(m_boxButtons[static_cast<size_t>(i)], true);
}

void frmPutTagsIntoAbox::placeBeside(QWidget *box, int i) const
{
    // Beside this window rather than over the main window's menus: to its
    // right where the screen has room, else to its left, each further box a
    // little lower; always inside the screen's available area.
    const QRect control = frameGeometry();
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // Without a screen the area gets an invalid size, and the clamping at the end is skipped.
    const QRect area = screen ? screen->availableGeometry() : QRect(control.topLeft(), QSize());
    // size() leaves out title bar and borders, so the frame of this window, measured as outer
    // minus inner rectangle, is used as the estimate for the box.
    const QMargins frame(geometry().left() - control.left(), geometry().top() - control.top(),
                         control.right() - geometry().right(),
                         control.bottom() - geometry().bottom());
    const QSize outer = box->size().grownBy(frame);
    int x = control.right() + 1;
    // QRect::right() is the last pixel inside, hence the + 1. With an area of 0 to 1919, this
    // window from 1200 to 1799 and a box 400 wide, x starts at 1800; 2200 exceeds 1920 and 1200 -
    // 400 = 800 still fits, so the box goes to 800.
    if (x + outer.width() > area.right() + 1 && control.left() - outer.width() >= area.left())
        x = control.left() - outer.width();
    int y = control.top() + i * BoxCascadeStep;
    if (area.isValid()) {
        // std::clamp requires the lower bound not to exceed the upper. For a box wider than the
        // area the inner max raises the upper bound to the left edge, and the box starts there.
        x = std::clamp(x, area.left(), std::max(area.left(), area.right() + 1 - outer.width()));
        y = std::clamp(y, area.top(), std::max(area.top(), area.bottom() + 1 - outer.height()));
    }
    box->move(x, y);
}

// The table is renewed before any box builds its display, and this window is raised after the
// boxes so that it ends up above them. With an empty list the boxes are only cleared.
void frmPutTagsIntoAbox::buildBoxesFromList()
{
    BusyCursor busy;
    if (m_list->topLevelItemCount() > 0) {
        buildCaptureTable();
        for (frmTagBox *b : m_boxes)
            if (b) {
                b->raise();
                b->buildDisplay();
            }
        raise();
        for (frmTagBox *b : m_boxes)
            if (b)
                b->Reset();
    } else {
        for (frmTagBox *b : m_boxes)
            if (b)
                b->Clear();
    }
}

// Writes the digit as text; the rebuild turns it into the entry's number through groupNumber.
void frmPutTagsIntoAbox::assignGroup(int g)
{
    for (QTreeWidgetItem *it : m_list->selectedItems())
        it->setText(1, QString::number(g));
    buildCaptureTable();
}

// An empty text is taken as well and blanks the captions of the selected rows.
void frmPutTagsIntoAbox::assignCaption(const QString &caption)
{
    for (QTreeWidgetItem *it : m_list->selectedItems())
        it->setText(2, caption);
    buildCaptureTable();
}

// Appends the serial numbers that the tree does not hold yet and leaves existing rows untouched.
// Does nothing when no source of serial numbers is set.
void frmPutTagsIntoAbox::addFromDataWindow()
{
    if (!m_services.dataWindowSerials)
        return;
    QSet<QString> present;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        present.insert(m_list->topLevelItem(i)->text(0));
    for (const QString &s : m_services.dataWindowSerials()) {
        if (present.contains(s))
            continue;
        // Remembering s here also keeps a serial number that the source delivers twice from being
        // added twice.
        present.insert(s);
        // The caption is the row number: after three rows the next tag gets "4". The empty group
        // text counts as group 0.
        const int position = m_list->topLevelItemCount() + 1;
        m_list->addTopLevelItem(
            new QTreeWidgetItem(QStringList{s, QString(), QString::number(position)}));
    }
    updateListCaption();
}

// Numbers the captions of the selected rows from top to bottom. The first selected caption gives
// the start: "12a" leads to 12, 13, 14, while a text without a positive leading number starts at
// 1. A negative next marks that no selected row has been met yet.
void frmPutTagsIntoAbox::autoindexSelected()
{
    int next = -1;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *it = m_list->topLevelItem(i);
        if (!it->isSelected())
            continue;
        if (next < 0) {
            next = modTagBoxes::groupNumber(it->text(2));
            if (next <= 0)
                next = 1;
        }
        it->setText(2, QString::number(next++));
    }
}

void frmPutTagsIntoAbox::removeSelected()
{
    // Deleting an item also takes it out of the tree. selectedItems() returns a list of its own,
    // so the deletions do not disturb the loop over it.
    qDeleteAll(m_list->selectedItems());
    updateListCaption();
    buildCaptureTable();
}

bool frmPutTagsIntoAbox::isTagsPerRowTimerActive() const
{
    return m_timerTagsPerRow->isActive();
}

void frmPutTagsIntoAbox::tagsPerRowTimerFired()
{
    BusyCursor busy;
    m_timerTagsPerRow->stop();
    // Changes the setting in memory only; the next saveCaptureSettings writes it, at the latest
    // the one in unload.
    m_tags.settings.TagsPerRow = static_cast<qint16>(m_tagsPerRow->currentData().toInt());
    for (frmTagBox *b : m_boxes)
        if (b) {
            // Has to be set before Resize, so that the box is laid out with the new number.
            b->anzahlproZeile = m_tags.settings.TagsPerRow;
            b->Resize();
        }
}

// Returns true only for a refused file, which offerTagListReload uses to forget the path. A valid
// file without entries gives no message and leaves the tree as it was.
bool frmPutTagsIntoAbox::loadTagList(const QString &path)
{
    std::vector<modTagBoxes::ListedTag> list;
    switch (TagListFile::load(path, list)) {
    case TagListFile::LoadResult::Refused:
        showMessage(TagListFile::wrongFormatText(path));
        return true;
    case TagListFile::LoadResult::NoEntries:
        return false;
    case TagListFile::LoadResult::Taken:
        setListedTags(list);
        return false;
    }
    return false;
}

// Saves the rows of the tree, not the capture table, so edits that have not been built into boxes
// are included. The result is empty on success, otherwise the reason of the failure.
QString frmPutTagsIntoAbox::saveTagList(const QString &path, const QString &comment)
{
    return TagListFile::save(
        path, listedTags(), comment, m_services.versionText,
        QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
}

void frmPutTagsIntoAbox::saveTagListAs(const QString &chosenPath)
{
    // The name may gain an ending here, "list" becoming "list.txt", so the path remembered below
    // must be this one and not the chosen one.
    const QString path = TagListFile::savePath(chosenPath);
    const QString error = saveTagList(path, QString());
    if (!error.isEmpty()) {
        // Nothing was written: the remembered file stays as it was.
        showMessage(error);
        return;
    }
    m_tags.settings.TagListFile = path;
    saveCaptureSettings();
}

void frmPutTagsIntoAbox::openTagList(const QString &path)
{
    loadTagList(path);
    m_tags.settings.TagListFile = path;
    saveCaptureSettings();
}

// Asks nothing when no file is remembered, or when the path no longer exists or is a directory.
void frmPutTagsIntoAbox::offerTagListReload()
{
    const QString path = m_tags.settings.TagListFile;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || info.isDir())
        return;
    const QString question = QStringLiteral("The last stored tag capture list was :\r\n\r\n") +
                             path +
                             QStringLiteral("\r\n\r\nReload tag capture list from this file ?");
    bool yes = false;
    if (m_services.askReload) {
        yes = m_services.askReload(question);
    } else {
        QMessageBox box(QMessageBox::Warning, programTitle(), question,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
        // No, Cancel and closing the box all count as a refusal.
        yes = box.exec() == QMessageBox::Yes;
    }
    if (!yes)
        return;
    // A refused file is forgotten, so the question does not come back for it at the next start.
    if (loadTagList(path)) {
        m_tags.settings.TagListFile.clear();
        saveCaptureSettings();
    }
}
