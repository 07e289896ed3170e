/*
 * Edits bytes in hex cells, with a parallel list of character cells mirroring them. The hex text
 * is what GetBytes reads: a hex change goes through hexChanged to the character cell, and a typed
 * character goes through asciiChanged to the hex cell, whose change then rewrites the character.
 * m_writingAscii stops that loop. Cell 0 of both lists is created in the constructor and kept, as
 * template for new cells and anchor of the layout. setCount resets CountEnabled, so a host sets
 * the count first.
 */
#include "ucByteEingabe.h"

#include "AnsiCodec.h"
#include "CByteArray.h"
#include "HexDigit.h"
#include "TextBoxFilter.h"
#include "mox.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// Cell sizes in pixels (330 by 285 and 210 by 285 twips at 96 dots per inch).
constexpr int kHexWidth = 22;
// At 15 twips per pixel, 330 gives 22, 210 gives 14 and 285 gives 19.
constexpr int kAsciiWidth = 14;
constexpr int kCellHeight = 19;

// Pictures of the control codes 1 to 31, as terminal fonts draw them; 7, 20
// and 21 take their control pictures instead, because the terminal's bullet,
// pilcrow and section sign are characters of the code page (95, B6, A7).
constexpr char16_t kControlPictures[32] = {
    0,      0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2407, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x2414, 0x2415,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
constexpr char16_t kDeletePicture = 0x2302;

} // namespace

ucByteEingabe::ucByteEingabe(QWidget *parent)
    : QWidget(parent)
{
    QLineEdit *hex0 = newHexCell();
    hex0->setText(QStringLiteral("00"));
    hex0->setGeometry(0, 0, kHexWidth, kCellHeight);
    m_hex.append(hex0);
    QLineEdit *ascii0 = newAsciiCell();
    ascii0->setVisible(false);
    m_ascii.append(ascii0);
    // The text was set before hex0 was in m_hex, so its change signal found no index and was
    // ignored; the character cell is filled here instead.
    hexChanged(0);
    layoutGrids();
    // As placed in a design: Enabled false, every cell closed.
    applyEnabled();
}

// The cell belongs to this widget, but the caller must append it to m_hex: until then its text
// changes are dropped.
QLineEdit *ucByteEingabe::newHexCell()
{
    auto *cell = new QLineEdit(this);
    cell->setMaxLength(2);
    cell->setAlignment(Qt::AlignCenter);
    cell->setFrame(true);
    cell->setTextMargins(0, 0, 0, 0);
    cell->setFixedSize(kHexWidth, kCellHeight);
    TextBoxFilter::install(cell, &mox::hexKeyFilter, true);
    cell->installEventFilter(this);
    connect(cell, &QLineEdit::textChanged, this, [this, cell] {
        const int index = static_cast<int>(m_hex.indexOf(cell));
        if (index >= 0)
            hexChanged(index);
    });
    return cell;
}

QLineEdit *ucByteEingabe::newAsciiCell()
{
    auto *cell = new QLineEdit(this);
    cell->setMaxLength(1);
    cell->setAlignment(Qt::AlignCenter);
    cell->setTextMargins(0, 0, 0, 0);
    cell->setFixedSize(kAsciiWidth, kCellHeight);
    QFont font(QStringLiteral("Terminal"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(9);
    cell->setFont(font);
    // One character fills the cell, so typing can replace it only while it is selected; hence the
    // selection on focus.
    TextBoxFilter::install(cell, {}, true);
    cell->installEventFilter(this);
    connect(cell, &QLineEdit::textChanged, this, [this, cell] {
        const int index = static_cast<int>(m_ascii.indexOf(cell));
        if (index >= 0)
            asciiChanged(index);
    });
    return cell;
}

QString ucByteEingabe::displayOf(quint8 byte)
{
    if (byte == 0)
        return QString();
    if (byte < 32)
        return QString(QChar(kControlPictures[byte]));
    if (byte == 127)
        return QString(QChar(kDeletePicture));
    return QString(ansi::toChar(byte));
}

quint8 ucByteEingabe::byteOfDisplay(QChar ch)
{
    // Pictures are tried before the code page, so byte 13 shows as 0x266A and comes back as 13.
    // Entry 0 is skipped because byte 0 has no picture.
    for (int i = 1; i < 32; ++i)
        if (ch.unicode() == kControlPictures[i])
            return static_cast<quint8>(i);
    if (ch.unicode() == kDeletePicture)
        return 127;
    return ansi::toByte(ch);
}

// Stops at the first character that is not a hex digit: "1F" gives 31, "5" gives 5, and an empty
// text gives 0.
int ucByteEingabe::hexValue(const QString &text)
{
    int value = 0;
    for (QChar c : text) {
        const int d = hexDigitValue(c.unicode());
        if (d < 0)
            break;
        value = value * 16 + d;
    }
    return value;
}

void ucByteEingabe::hexChanged(int index)
{
    const int value = hexValue(m_hex[index]->text());
    // While setCount grows the hex grid, a new hex cell has no character cell yet; setCount fills
    // that one later.
    if (value < 0 || value > 255 || index >= m_ascii.size())
        return;
    // setText signals at once. Without the flag, typing "5" into a hex cell would come back
    // through asciiChanged as "05" in the middle of the entry.
    m_writingAscii = true;
    m_ascii[index]->setText(displayOf(static_cast<quint8>(value)));
    m_writingAscii = false;
}

void ucByteEingabe::asciiChanged(int index)
{
    if (m_writingAscii)
        return;
    const QString text = m_ascii[index]->text();
    const quint8 code = text.isEmpty() ? 0 : byteOfDisplay(text.at(0));
    // The hex cell's change writes the character back (under the flag), so
    // both cells show the same byte.
    m_hex[index]->setText(mox::hex2(code));
}

bool ucByteEingabe::eventFilter(QObject *watched, QEvent *event)
{
    // On release the typed key is already in the text, so the caret shows whether the cell is
    // full. The event is never consumed.
    if (event->type() != QEvent::KeyRelease)
        return QWidget::eventFilter(watched, event);
    auto *cell = qobject_cast<QLineEdit *>(watched);
    if (!cell)
        return false;
    // The caret counts from the start of a selection.
    const int caret = cell->hasSelectedText() ? cell->selectionStart() : cell->cursorPosition();
    // A full cell hands the focus on to the next open, visible one.
    if (const qsizetype i = m_hex.indexOf(cell); i >= 0) {
        // A cell just entered has its text selected, so its caret counts as 0 although the cursor
        // stands at 2. A key released there therefore does not skip on to the cell after it.
        if (caret >= 2 && i + 1 < m_hex.size()) {
            QLineEdit *next = m_hex[i + 1];
            if (next->isEnabled() && next->isVisible())
                next->setFocus(Qt::TabFocusReason);
        }
    } else if (const qsizetype j = m_ascii.indexOf(cell); j >= 0) {
        if (caret > 0 && j + 1 < m_ascii.size()) {
            QLineEdit *next = m_ascii[j + 1];
            if (next->isEnabled() && next->isVisible())
                next->setFocus(Qt::TabFocusReason);
        }
    }
    return false;
}

void ucByteEingabe::Clear(const QString &text)
{
    for (QLineEdit *cell : std::as_const(m_hex))
        cell->setText(text);
}

void ucByteEingabe::setCellOpen(QLineEdit *cell, bool open)
{
    cell->setEnabled(open);
    QPalette pal = cell->palette();
    // The colours come from the control's palette, because the cell's own Base may already have
    // been replaced by an earlier call. All groups are set below, since a disabled cell paints
    // with the Disabled group.
    const QColor back = open ? palette().color(QPalette::Active, QPalette::Base)
                             : palette().color(QPalette::Disabled, QPalette::Text);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(group, QPalette::Base, back);
    cell->setPalette(pal);
}

// n is stored unclamped: 0 or less closes every cell, and a value above the cell count opens them
// all.
void ucByteEingabe::setCountEnabled(qint16 n)
{
    m_countEnabled = n;
    for (int i = 0; i < m_ascii.size(); ++i)
        setCellOpen(m_ascii[i], i < n);
    for (int i = 0; i < m_hex.size(); ++i)
        setCellOpen(m_hex[i], i < n);
}

// Closing leaves m_countEnabled alone, so with three cells open, Enabled false and then true opens
// the same three again.
void ucByteEingabe::applyEnabled()
{
    if (m_enabled) {
        setCountEnabled(m_countEnabled);
        return;
    }
    for (QLineEdit *cell : std::as_const(m_ascii))
        setCellOpen(cell, false);
    for (QLineEdit *cell : std::as_const(m_hex))
        setCellOpen(cell, false);
}

void ucByteEingabe::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (m_widgetForcedOff) {
        // Turned off through QWidget before: the property turns it on again,
        // so the cells it opens can be used.
        m_widgetForcedOff = false;
        // The flag is cleared first so that changeEvent sees no difference and returns; otherwise
        // it would set m_enabled to true even when false was asked for.
        QWidget::setEnabled(true);
    }
    applyEnabled();
}

void ucByteEingabe::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::EnabledChange)
        return;
    // Only a change of the widget's own switch counts; a container's does not
    // touch Enabled.
    const bool forcedOff = testAttribute(Qt::WA_ForceDisabled);
    if (forcedOff == m_widgetForcedOff)
        return;
    m_widgetForcedOff = forcedOff;
    m_enabled = !forcedOff;
    applyEnabled();
}

QByteArray ucByteEingabe::GetBytes() const
{
    CByteArray bytes;
    // Both bounds are needed because CountEnabled may exceed the number of cells. A half-filled
    // cell "5" yields 5, an empty one 0.
    for (int i = 0; i < m_countEnabled && i < m_hex.size(); ++i)
        bytes.AppendByte(static_cast<quint8>(hexValue(m_hex[i]->text())));
    return bytes.GetByteArray(0, -1);
}

void ucByteEingabe::LetBytes(const QByteArray &bytes)
{
    for (int i = 0; i < bytes.size() && i < m_hex.size(); ++i)
        m_hex[i]->setText(mox::hex2(static_cast<quint8>(bytes[i])));
}

void ucByteEingabe::setShowAscii(bool show)
{
    m_showAscii = show;
    for (QLineEdit *cell : std::as_const(m_ascii))
        cell->setVisible(show);
    updateGeometry();
}

void ucByteEingabe::setCount(qint16 n)
{
    // At least one cell must stay, since first() is used below and in layoutGrids.
    n = qMax<qint16>(1, n);
    while (m_hex.size() > n)
        delete m_hex.takeLast();
    while (m_hex.size() < n) {
        QLineEdit *cell = newHexCell();
        QLineEdit *first = m_hex.first();
        // isEnabledTo(this) leaves out a disabled container. Copying isEnabled() would turn that
        // passing state into the cell's own, and the cell would stay closed once the container is
        // enabled again.
        cell->setEnabled(first->isEnabledTo(this));
        cell->setPalette(first->palette());
        cell->setVisible(true);
        QWidget::setTabOrder(m_hex.last(), cell);
        m_hex.append(cell);
        cell->setText(first->text());
    }
    while (m_ascii.size() > n)
        delete m_ascii.takeLast();
    m_ascii.first()->setVisible(m_showAscii);
    while (m_ascii.size() < n) {
        QLineEdit *cell = newAsciiCell();
        QLineEdit *first = m_ascii.first();
        cell->setEnabled(first->isEnabledTo(this));
        cell->setPalette(first->palette());
        cell->setVisible(m_showAscii);
        QWidget::setTabOrder(m_ascii.last(), cell);
        m_ascii.append(cell);
        // The hex cell got its text before this character cell existed, so the character is
        // written now.
        hexChanged(static_cast<int>(m_ascii.size() - 1));
    }
    layoutGrids();
    m_countEnabled = n;
}

void ucByteEingabe::setColumns(qint16 columns)
{
    // layoutGrids divides by the column count, so it must not be 0.
    m_columns = qMax<qint16>(1, columns);
    layoutGrids();
}

// Cells run row by row from cell 0. With 8 columns, hex cell 10 is in column 2, row 1, at x 44, y
// 19. The character grid starts at x 9 * 22 = 198, one hex cell's width after the hex grid.
void ucByteEingabe::layoutGrids()
{
    const QRect h0 = m_hex.first()->geometry();
    for (int i = 1; i < m_hex.size(); ++i)
        m_hex[i]->move((i % m_columns) * h0.width() + h0.left(),
                       (i / m_columns) * h0.height() + h0.top());
    m_ascii.first()->move((m_columns + 1) * h0.width(), h0.top());
    const QRect a0 = m_ascii.first()->geometry();
    for (int i = 1; i < m_ascii.size(); ++i)
        m_ascii[i]->move((i % m_columns) * a0.width() + a0.left(),
                         (i / m_columns) * a0.height() + a0.top());
    updateGeometry();
}

QSize ucByteEingabe::sizeHint() const
{
    QRect area;
    for (QLineEdit *cell : m_hex)
        area |= cell->geometry();
    if (m_showAscii)
        for (QLineEdit *cell : m_ascii)
            area |= cell->geometry();
    // right() and bottom() name the last pixel inside, so a single 22 by 19 cell gives 21 and 18,
    // plus 1 each.
    return QSize(area.right() + 1, area.bottom() + 1);
}

QVariantMap ucByteEingabe::WriteProperties() const
{
    return {{QStringLiteral("Count"), Count()},
            {QStringLiteral("Columns"), Columns()},
            {QStringLiteral("Enabled"), Enabled()},
            {QStringLiteral("ShowAscii"), ShowAscii()}};
}

void ucByteEingabe::ReadProperties(const QVariantMap &properties)
{
    // The count comes first because it sets CountEnabled to all cells, which setEnabled(true) then
    // opens. CountEnabled itself is not stored, so a partial opening is lost on reading.
    setCount(static_cast<qint16>(properties.value(QStringLiteral("Count"), 1).toInt()));
    setColumns(static_cast<qint16>(properties.value(QStringLiteral("Columns"), 8).toInt()));
    setEnabled(properties.value(QStringLiteral("Enabled"), false).toBool());
    setShowAscii(properties.value(QStringLiteral("ShowAscii"), false).toBool());
}
