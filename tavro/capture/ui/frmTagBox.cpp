/*
 * Shows one tile for each capture table entry that passes the box's group filter, with its count
 * for the chosen reader, above a row of buttons. A rebuild goes from the table through m_listed
 * and m_tileOf to the tiles, then lays them out and colours them. A read takes a shorter way: its
 * serial number finds the tile, which is refreshed from the table and highlighted until a timer
 * fires. Both filters live in the shared settings under the box's own number. The table must
 * already hold a read when tagGelesen is called.
 */
#include "frmTagBox.h"

#include "TagBoxLayout.h"
#include "Windows.h"
#include "modTagBoxes.h"
#include "ucKachel.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int ToolbarHeight = 49; // 735 twips, at the least
// The reader buttons' captions have three lines; the widest of them, for the
// box's least width.
constexpr int CaptionLines = 3;
constexpr int ButtonPadding = 12;
const QString WidestCaptionLine = QStringLiteral("[9999/9999]");
constexpr int ToolbarSlots = 7; // Control, five readers, Reset

} // namespace

// The order at the end matters. Tile 0 has to exist before Clear, which writes to it through
// showEmptyTile. Setting each filter to its stored value presses the reader button, builds the
// tiles and ticks the menu. It also calls saveCaptureSettings and showInfo, so the owner must be
// able to take both while the box is still being constructed.
frmTagBox::frmTagBox(modTagBoxes &tags, TagBoxOwner &owner, int myNumber, Windows *windows,
                     QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_tags(tags)
    , m_owner(owner)
    , m_myNumber(myNumber)
    , m_toolbar(new QWidget(this))
    , m_controlButton(new QPushButton(QStringLiteral("&Control"), m_toolbar))
    , m_resetButton(new QPushButton(QStringLiteral("&RESET"), m_toolbar))
    , m_timerHiLite(new QTimer(this))
    , m_timerResize(new QTimer(this))
    , m_timerMove(new QTimer(this))
    , m_windows(windows)
{
    setWindowTitle(QStringLiteral("tag capture box"));
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    resize(400, 300);
    m_controlButton->setToolTip(QStringLiteral("switch to capture control window"));
    m_resetButton->setToolTip(QStringLiteral("Reset tag counters in all boxes"));
    for (int i = 0; i < 5; ++i) {
        auto *b = new QPushButton(QStringLiteral("#%1").arg(i), m_toolbar);
        b->setCheckable(true);
        b->setAutoExclusive(true);
        b->setToolTip(i == 0 ? QStringLiteral("captured tags all readers")
                             : QStringLiteral("captured tags reader %1").arg(i));
        connect(b, &QPushButton::clicked, this, [this, i] { setReaderFilter(i); });
        m_readerButtons[static_cast<size_t>(i)] = b;
    }
    connect(m_controlButton, &QPushButton::clicked, this,
            [this] { m_owner.bringControlToFront(); });
    connect(m_resetButton, &QPushButton::clicked, this,
            [this] { m_owner.resetRequest(m_myNumber); });

    auto *bar = new QMenuBar(this);
    m_groupMenu = bar->addMenu(QStringLiteral("Group selection"));
    for (int g = 0; g < 10; ++g) {
        QAction *a =
            m_groupMenu->addAction(g == 0 ? QStringLiteral("Show all (GroupNo 0=No group)")
                                          : QStringLiteral("Show tags from Group #%1").arg(g));
        a->setCheckable(true);
        // setGroupFilter does not save, unlike setReaderFilter, so the handler does.
        connect(a, &QAction::triggered, this, [this, g] {
            setGroupFilter(g);
            m_owner.saveCaptureSettings();
        });
        m_groupActions[static_cast<size_t>(g)] = a;
    }
    m_groupMenu->addSeparator();
    m_separateGroups = m_groupMenu->addAction(QStringLiteral("Separate groups"));
    m_separateGroups->setCheckable(true);
    connect(m_separateGroups, &QAction::triggered, this, [this] { toggleSeparateGroups(); });
    m_showGroup0AtTop = m_groupMenu->addAction(QStringLiteral("Show group #0 at top"));
    m_showGroup0AtTop->setCheckable(true);
    connect(m_showGroup0AtTop, &QAction::triggered, this, [this] { toggleShowGroup0AtTop(); });

    m_timerHiLite->setSingleShot(true);
    m_timerHiLite->setInterval(HiLiteMs);
    connect(m_timerHiLite, &QTimer::timeout, this, &frmTagBox::hiLiteTimerFired);
    m_timerResize->setSingleShot(true);
    m_timerResize->setInterval(ResizeMs);
    connect(m_timerResize, &QTimer::timeout, this, &frmTagBox::Resize);
    m_timerMove->setSingleShot(true);
    m_timerMove->setInterval(HiLiteMs);
    connect(m_timerMove, &QTimer::timeout, this, [this] { showBoxCaption(QString()); });

    // The toolbar grows with the font so the three-line captions fit, and the
    // box stays wide enough for seven buttons.
    const QFontMetrics metrics = m_readerButtons[0]->fontMetrics();
    // With a line spacing of 16 the captions need 3 * 16 + 12 = 60 pixels; at 12 they need 48 and
    // the 49 stays. Must be set before the filters below, whose rebuild uses it in Resize.
    m_toolbarHeight = std::max(ToolbarHeight, CaptionLines * metrics.lineSpacing() + ButtonPadding);
    setMinimumWidth(ToolbarSlots * (metrics.horizontalAdvance(WidestCaptionLine) + ButtonPadding));
    m_placementRestored =
        m_windows && !m_windows->restoreWindowPosition(this, placementKey(), false, false);
    // Load: menu, settings, the empty tile, then the stored filters.
    m_tiles.push_back(new ucKachel(this));
    lastHiLiteTile = -1;
    anzahlproZeile = m_tags.settings.TagsPerRow;
    hiLiteMode = m_tags.settings.HiLiteMode;
    checkGroupMenu();
    Clear();
    setReaderFilter(readerFilter());
    setGroupFilter(groupFilter());
    showReaderButtonCaptions();
    update();
}

int frmTagBox::readerFilter() const
{
    return m_tags.settings.Reader[static_cast<size_t>(m_myNumber)];
}

int frmTagBox::groupFilter() const
{
    return m_tags.settings.Group[static_cast<size_t>(m_myNumber)];
}

qint32 frmTagBox::groupColour(int g) const
{
    return m_tags.settings.groupColour(g);
}

bool frmTagBox::hiLiteTimerActive() const
{
    return m_timerHiLite->isActive();
}

QString frmTagBox::boxCaptionPrefix() const
{
    return QChar(u'A' + m_myNumber) + QStringLiteral(" G:") + QString::number(groupFilter()) +
           QStringLiteral(" R") + m_tags.tagBoxReaderLabel(readerFilter());
}

void frmTagBox::showBoxCaption(const QString &text)
{
    setWindowTitle(boxCaptionPrefix() + QStringLiteral("-capture box") + text);
}

QString frmTagBox::readerButtonCaption(int i) const
{
    const QString head =
        i == 0 ? QStringLiteral("All") : QStringLiteral("Reader") + m_tags.tagBoxReaderLabel(i);
    return head + QStringLiteral("\r\n(") +
           QString::number(readsPerReader[static_cast<size_t>(i)]) + QStringLiteral(")\r\n[") +
           QString::number(tagsPerReader[static_cast<size_t>(i)]) + u'/' +
           QString::number(listedCount()) + u']';
}

void frmTagBox::showReaderButtonCaptions()
{
    for (int i = 0; i < 5; ++i)
        m_readerButtons[static_cast<size_t>(i)]->setText(readerButtonCaption(i));
}

// Rebuilds the box from the table and the group filter, hidden meanwhile if it was visible. The
// caption follows the tiles because setTileCount may leave a progress number in the title. update
// comes last, as it sets the colours and the counts for the reader filter.
void frmTagBox::buildDisplay()
{
    const bool wasVisible = isVisible();
    hide();
    buildTagListe();
    buildTagDisplay();
    setVisible(wasVisible);
    showBoxCaption(QString());
    showReaderButtonCaptions();
    update();
}

// Adds up the counts afresh from the table, so earlier reads are kept when the filter changes.
// Entries run from 1 to tagCount. If entries 2 and 5 are the ones in group 3, filter 3 makes them
// tiles 0 and 1.
void frmTagBox::buildTagListe()
{
    readsPerReader.fill(0);
    tagsPerReader.fill(0);
    m_listed.clear();
    m_tileOf.clear();
    const int g = groupFilter();
    for (int k = 1; k <= m_tags.tagCount(); ++k) {
        const TagBoxEntry &e = m_tags.tagBoxTable[static_cast<size_t>(k)];
        if (g != 0 && e.groupNo != g)
            continue;
        // When a serial number is listed twice, reads go to its first tile; the second is
        // refreshed by a full update.
        if (!m_tileOf.contains(e.serialNo))
            m_tileOf.insert(e.serialNo, static_cast<int>(m_listed.size()));
        m_listed.push_back(k);
        for (size_t j = 0; j < 5; ++j) {
            readsPerReader[j] += e.counts[j];
            if (e.counts[j] != 0)
                ++tagsPerReader[j];
        }
    }
}

void frmTagBox::showEmptyTile()
{
    ucKachel *t = m_tiles[0];
    t->setText(QStringLiteral("Empty"));
    t->setBackColor(EmptyTileColour);
    t->setBackColorCounter(groupColour(t->GroupNo));
    t->setBackStyleNumber(m_tags.settings.BackStyleNumber);
    t->layoutLabels();
}

void frmTagBox::setTileCount(int n)
{
    n = std::max(n, 1);
    while (tileCount() > n && tileCount() > 1) {
        delete m_tiles.back();
        m_tiles.pop_back();
    }
    while (tileCount() < n) {
        auto *t = new ucKachel(this);
        // The index the new tile is about to get, kept by its hover handler. It stays right
        // because tiles are added and removed at the end only.
        const int k = tileCount();
        connect(t, &ucKachel::MouseMove, this, [this, k] { tileHovered(k); });
        m_tiles.push_back(t);
        if (k % 50 == 0) {
            const QString progress = QString::number(k);
            setWindowTitle(progress);
            m_owner.showInfo(QStringLiteral("Box") + QChar(u'A' + m_myNumber) + u':' + progress);
        }
    }
    m_owner.showInfo(QString());
    for (ucKachel *t : m_tiles)
        t->show();
}

void frmTagBox::buildTagDisplay()
{
    showEmptyTile();
    setTileCount(listedCount());
    for (int k = 0; k < listedCount(); ++k) {
        const TagBoxEntry &e =
            m_tags.tagBoxTable[static_cast<size_t>(m_listed[static_cast<size_t>(k)])];
        ucKachel *t = m_tiles[static_cast<size_t>(k)];
        t->setCaption(e.tagCaption);
        t->setText(QString::number(e.counts[0]));
        t->Info = e.serialNo;
        t->GroupNo = (e.groupNo >= 0 && e.groupNo <= 9) ? e.groupNo : 0;
    }
    Resize();
}

// Count and text come from the table. An index outside 1 to tagCount counts as 0. A count of 0
// takes Color0 and hides the last text, so with reader 2 chosen, a tag read by reader 1 alone
// looks unread.
void frmTagBox::updateTile(int k)
{
    ucKachel *t = m_tiles[static_cast<size_t>(k)];
    const int index = m_listed[static_cast<size_t>(k)];
    qint32 c = 0;
    QString text;
    if (index >= 1 && index <= m_tags.tagCount()) {
        const TagBoxEntry &e = m_tags.tagBoxTable[static_cast<size_t>(index)];
        c = e.counts[static_cast<size_t>(readerFilter())];
        text = e.lastText;
    }
    t->setText(QString::number(c));
    t->setAddText(c != 0 ? text : QString());
    t->setBackColor(c <= 0 ? m_tags.settings.Color0 : groupColour(t->GroupNo));
    t->setBackColorCounter(groupColour(t->GroupNo));
    t->setBackStyleNumber(m_tags.settings.BackStyleNumber);
}

// Hides QWidget::update: in this class the call refreshes the tiles from the table. An empty list
// returns early, which keeps the Empty tile. The highlight timer is stopped because the loop
// overwrites the highlight colour.
void frmTagBox::update()
{
    if (m_listed.empty())
        return;
    m_timerHiLite->stop();
    for (int k = 0; k < listedCount(); ++k)
        updateTile(k);
}

// A count of exactly 1 in the table marks a first read, so the read must be counted there before
// this call. readerNo indexes the arrays and must be 0 to 4. A new tag read by reader 1 and then
// by reader 2 adds 1 to tagsPerReader for each of them but 1 in total to slot 0, while
// readsPerReader[0] rises by 2.
void frmTagBox::tagGelesen(const QString &serial, qint16 readerNo)
{
    const auto it = m_tileOf.constFind(serial);
    if (it != m_tileOf.constEnd()) {
        const int k = it.value();
        // Sets the normal back colour, so it has to run before hiLiteTile.
        updateTile(k);
        if (readerFilter() == 0 || readerFilter() == readerNo)
            hiLiteTile(k);
        const size_t r = static_cast<size_t>(readerNo);
        ++readsPerReader[r];
        if (r != 0)
            ++readsPerReader[0];
        const TagBoxEntry &e =
            m_tags.tagBoxTable[static_cast<size_t>(m_listed[static_cast<size_t>(k)])];
        if (e.counts[r] == 1) {
            ++tagsPerReader[r];
            if (r != 0 && e.counts[0] == 1)
                ++tagsPerReader[0];
        }
        // Many reads arrive between two event-loop passes: the captions are
        // set once per pass, not once per read.
        if (!m_captionsPending) {
            m_captionsPending = true;
            QTimer::singleShot(0, this, [this] {
                m_captionsPending = false;
                showReaderButtonCaptions();
            });
        }
    }
}

// Mode 0 highlights nothing. Mode 2 keeps one tile lit, so the previous one gets its group colour
// back first; in other modes lit tiles add up. Each highlighted read restarts the timer, so the
// colour goes 2000 ms after the last one.
void frmTagBox::hiLiteTile(int k)
{
    m_timerHiLite->stop();
    if (hiLiteMode == 0)
        return;
    if (hiLiteMode == 2 && lastHiLiteTile >= 0 && lastHiLiteTile < tileCount()) {
        ucKachel *old = m_tiles[static_cast<size_t>(lastHiLiteTile)];
        old->setBackColor(groupColour(old->GroupNo));
    }
    lastHiLiteTile = k;
    m_tiles[static_cast<size_t>(k)]->setBackColor(m_tags.settings.ColorHiLite);
    m_timerHiLite->start();
}

// Outside mode 2 the lit tiles are not recorded but found by their colour. The group colour is the
// one to return to because a tile is lit by a read that the reader filter counts, so its count is
// not 0.
void frmTagBox::removeHiLite()
{
    m_timerHiLite->stop();
    if (hiLiteMode == 2) {
        if (lastHiLiteTile >= 0 && lastHiLiteTile < tileCount()) {
            ucKachel *old = m_tiles[static_cast<size_t>(lastHiLiteTile)];
            old->setBackColor(groupColour(old->GroupNo));
        }
    } else {
        for (ucKachel *t : m_tiles)
            if (t->BackColor() == m_tags.settings.ColorHiLite)
                t->setBackColor(groupColour(t->GroupNo));
    }
    lastHiLiteTile = -1;
}

void frmTagBox::hiLiteTimerFired()
{
    m_timerHiLite->stop();
    removeHiLite();
}

// Expects the table's counts to be zero already, as update takes them from there. The highlight
// goes first: removeHiLite paints the group colour, which update then replaces with Color0 on
// tiles without reads.
void frmTagBox::Reset()
{
    removeHiLite();
    update();
    readsPerReader.fill(0);
    tagsPerReader.fill(0);
    showReaderButtonCaptions();
}

void frmTagBox::Clear()
{
    removeHiLite();
    m_listed.clear();
    m_tileOf.clear();
    setTileCount(1);
    showEmptyTile();
    showBoxCaption(QString());
}

// Separate groups are laid out when no single group is chosen, the setting is on and something is
// listed. A tile without a valid table entry passes group -1. There must be a cell for each tile,
// in tile order, as they are matched by index.
void frmTagBox::Resize()
{
    const double w = width();
    const double h = std::max(0, height() - m_toolbarHeight);
    std::vector<QRectF> cells;
    const int n = tileCount();
    if (groupFilter() == 0 &&
        m_tags.settings.SeparateGroups[static_cast<size_t>(m_myNumber)] != 0 && !m_listed.empty()) {
        std::vector<int> groups;
        groups.reserve(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k) {
            const int index = k < listedCount() ? m_listed[static_cast<size_t>(k)] : -1;
            groups.push_back(index >= 1 && index <= m_tags.tagCount()
                                 ? m_tags.tagBoxTable[static_cast<size_t>(index)].groupNo
                                 : -1);
        }
        cells = TagBoxLayout::separateGroups(
            groups, anzahlproZeile,
            m_tags.settings.ShowGroup0AtTop[static_cast<size_t>(m_myNumber)], w, h);
    } else {
        cells = TagBoxLayout::plain(n, anzahlproZeile, w, h);
    }
    for (int i = 0; i < n; ++i)
        m_tiles[static_cast<size_t>(i)]->setGeometry(cells[static_cast<size_t>(i)].toRect());
    layoutToolbar();
}

// At a width of 580 each of the seven slots gets 580 / 7 = 82 pixels, and the 6 left over stay
// free at the right.
void frmTagBox::layoutToolbar()
{
    const int h = m_toolbarHeight;
    m_toolbar->setGeometry(0, height() - h, width(), h);
    const int w = width() / ToolbarSlots;
    m_controlButton->setGeometry(0, 0, w, h);
    for (int i = 0; i < 5; ++i)
        m_readerButtons[static_cast<size_t>(i)]->setGeometry(w * (1 + i), 0, w, h);
    m_resetButton->setGeometry(6 * w, 0, w, h);
}

void frmTagBox::setReaderFilter(int r)
{
    m_tags.settings.Reader[static_cast<size_t>(m_myNumber)] = static_cast<qint16>(r);
    showBoxCaption(QString());
    m_readerButtons[static_cast<size_t>(r)]->setChecked(true);
    update();
    m_owner.saveCaptureSettings();
}

void frmTagBox::setGroupFilter(int g)
{
    // Comes before the rebuild because lastHiLiteTile is an index into the present tiles.
    removeHiLite();
    m_tags.settings.Group[static_cast<size_t>(m_myNumber)] = static_cast<qint16>(g);
    buildDisplay();
    checkGroupMenu();
}

void frmTagBox::toggleSeparateGroups()
{
    qint16 &v = m_tags.settings.SeparateGroups[static_cast<size_t>(m_myNumber)];
    v = v != 0 ? 0 : 1;
    checkGroupMenu();
    Resize();
    m_owner.saveCaptureSettings();
}

void frmTagBox::toggleShowGroup0AtTop()
{
    bool &v = m_tags.settings.ShowGroup0AtTop[static_cast<size_t>(m_myNumber)];
    v = !v;
    checkGroupMenu();
    Resize();
    m_owner.saveCaptureSettings();
}

// A click on the group already chosen unticks it; setting the ticks from the settings puts it
// back. setChecked does not emit triggered, so no handler runs again. The last two entries are
// enabled for filter 0, the case in which Resize uses them.
void frmTagBox::checkGroupMenu()
{
    for (int i = 0; i < 10; ++i)
        m_groupActions[static_cast<size_t>(i)]->setChecked(i == groupFilter());
    m_separateGroups->setChecked(m_tags.settings.SeparateGroups[static_cast<size_t>(m_myNumber)] !=
                                 0);
    m_showGroup0AtTop->setChecked(m_tags.settings.ShowGroup0AtTop[static_cast<size_t>(m_myNumber)]);
    m_separateGroups->setEnabled(groupFilter() == 0);
    m_showGroup0AtTop->setEnabled(groupFilter() == 0);
}

void frmTagBox::tileHovered(int k)
{
    if (k >= tileCount())
        return;
    const ucKachel *t = m_tiles[static_cast<size_t>(k)];
    QString text = u' ' + t->Info;
    if (t->GroupNo != 0)
        text += QStringLiteral(" [Gr:") + QString::number(t->GroupNo) + u']';
    showBoxCaption(text);
    // A running timer is not restarted, so with moves at 0 and 1500 ms the serial number still
    // leaves the title at 2000 ms.
    if (!m_timerMove->isActive())
        m_timerMove->start();
}

void frmTagBox::closeEvent(QCloseEvent *event)
{
    // The program unloads boxes by deleting them; a close is the operator's.
    event->ignore();
    closedByUser();
}

frmTagBox::~frmTagBox()
{
    if (m_windows)
        m_windows->saveWindowPosition(this, placementKey());
}

QString frmTagBox::placementKey() const
{
    return QStringLiteral("CaptureBox") + QString::number(m_myNumber);
}

void frmTagBox::closedByUser()
{
    if (m_windows)
        m_windows->saveWindowPosition(this, placementKey());
    // Hidden, not destroyed: tiles and counters stay for the next showing.
    hide();
    m_owner.ClosedByUser(m_myNumber);
}

// The handler gets a copy of the key. Unless it sets that to 0, the original event goes on to
// QWidget unchanged.
void frmTagBox::keyPressEvent(QKeyEvent *event)
{
    int key = event->key();
    m_owner.handleShortcutKey(key, static_cast<int>(event->modifiers()));
    if (key == 0)
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void frmTagBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Each resize event restarts the timer, so a quick series of them leads to one layout, 50 ms
    // after the last.
    if (!isMinimized())
        m_timerResize->start();
}
