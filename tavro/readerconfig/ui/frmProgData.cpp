/*
 * Edits a byte array in two parallel grids, one hexadecimal and one with characters. A
 * ProgDataModel holds the bytes; each edit goes into the model first, and refreshBox() then writes
 * both boxes of that byte from it, so the grids agree. The source is read once at construction and
 * written only in accept(), through the store function given to the constructor. frmWriteData
 * reuses all of this for the write data of a CZub.
 */
#include "frmProgData.h"

#include "CZub.h"

#include <algorithm>

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Byte 10 stands in row 10 / 8 = 1, column 10 % 8 = 2 of both grids.
constexpr int Columns = 8;
}

// The store function holds a reference to reg, so the register must outlive the dialog.
frmProgData::frmProgData(ConfigurationRegister &reg, QWidget *owner)
    : frmProgData(
          ProgDataModel(reg).bytes(),
          [&reg](const QByteArray &bytes) { ProgDataModel(bytes).apply(reg); }, owner)
{}

frmProgData::frmProgData(const QByteArray &bytes, std::function<void(const QByteArray &)> store,
                         QWidget *owner)
    : QDialog(owner)
    , m_model(bytes)
    , m_store(std::move(store))
{
    const int count = m_model.count();
    Text1.resize(size_t(count));
    TextA.resize(size_t(count));
    setWindowTitle(QStringLiteral("ProgData"));
    setObjectName(QStringLiteral("frmProgData"));
    auto *layout = new QHBoxLayout(this);
    auto *hex = new QGroupBox(QStringLiteral("hex"));
    auto *ascii = new QGroupBox(QStringLiteral("ascii"));
    auto *hexGrid = new QGridLayout(hex);
    auto *asciiGrid = new QGridLayout(ascii);
    for (int i = 0; i < count; ++i) {
        auto *h = new QLineEdit;
        h->setMaxLength(2);
        h->setFixedWidth(28);
        h->installEventFilter(this);
        auto *a = new QLineEdit;
        a->setMaxLength(1);
        a->setFixedWidth(20);
        a->installEventFilter(this);
        Text1[size_t(i)] = h;
        TextA[size_t(i)] = a;
        hexGrid->addWidget(h, i / Columns, i % Columns);
        asciiGrid->addWidget(a, i / Columns, i % Columns);
        // textEdited reports user input only, so the setText() calls in refreshBox() do not set
        // off the handlers of either grid. Focus moves on after the second digit, and the last box
        // keeps it.
        connect(h, &QLineEdit::textEdited, this, [this, i, count](const QString &text) {
            m_model.setHex(i, text);
            refreshBox(i);
            if (text.size() >= 2 && i + 1 < count)
                Text1[size_t(i + 1)]->setFocus();
        });
        connect(a, &QLineEdit::textEdited, this, [this, i, count](const QString &text) {
            m_model.setChar(i, text);
            refreshBox(i);
            if (!text.isEmpty() && i + 1 < count)
                TextA[size_t(i + 1)]->setFocus();
        });
    }
    auto *buttons = new QVBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("Ok"));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    layout->addWidget(hex);
    layout->addWidget(ascii);
    layout->addLayout(buttons);
    // The boxes were created in pairs, so the default order would alternate between the grids.
    // This chain runs through all hex boxes first and then through all character boxes.
    for (int i = 0; i + 1 < count; ++i)
        setTabOrder(Text1[size_t(i)], Text1[size_t(i + 1)]);
    // back() and front() must not be called on empty vectors, which is what zero bytes would give.
    if (count > 0)
        setTabOrder(Text1.back(), TextA.front());
    for (int i = 0; i + 1 < count; ++i)
        setTabOrder(TextA[size_t(i)], TextA[size_t(i + 1)]);
    for (int i = 0; i < count; ++i)
        refreshBox(i);
}

// Writes a box only when its text differs from the model, since setText() moves the cursor to the
// end.
void frmProgData::refreshBox(int i)
{
    if (Text1[size_t(i)]->text() != m_model.hexText(i))
        Text1[size_t(i)]->setText(m_model.hexText(i));
    if (TextA[size_t(i)]->text() != m_model.charText(i))
        TextA[size_t(i)]->setText(m_model.charText(i));
}

bool frmProgData::eventFilter(QObject *watched, QEvent *event)
{
    // A box that gets the focus has its text selected, so typing replaces it.
    if (event->type() == QEvent::FocusIn) {
        // Delayed until the event loop runs again, because the mouse press that gave the focus
        // would otherwise clear the selection. The timer is dropped if the box is deleted first.
        if (auto *edit = qobject_cast<QLineEdit *>(watched))
            QTimer::singleShot(0, edit, &QLineEdit::selectAll);
    }
    // Only hexadecimal digits reach the hex boxes.
    const bool hexBox = std::find(Text1.begin(), Text1.end(), watched) != Text1.end();
    if (hexBox && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // Keys without a single printable character, such as Backspace or the arrows, skip the
        // filter and work as usual.
        if (text.size() == 1 && text.at(0).isPrint()) {
            const QChar passed = ProgDataModel::filterHexKey(text.at(0));
            if (passed.isNull()) {
                QApplication::beep();
                return true;
            }
            // The filter may return a different character. It is then sent as a new key press and
            // the original is swallowed. The new one comes through this filter too and must be
            // returned unchanged, or the sending would repeat.
            if (passed != text.at(0)) {
                QKeyEvent upper(QEvent::KeyPress, key->key(), key->modifiers(), QString(passed));
                QApplication::sendEvent(watched, &upper);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmProgData::accept()
{
    // The only write to the source; leaving by Cancel drops the model with all edits. m_store must
    // not be empty.
    m_store(m_model.bytes());
    QDialog::accept();
}

namespace {
QByteArray writeData(const CZub &zub)
{
    QByteArray out;
    // Both bounds are inclusive. Byte 0 of the result is the entry at the lower bound, whatever
    // its index; an upper bound below the lower one gives an empty array.
    for (qint16 i = zub.LBoundSchreibDaten(); i <= zub.UBoundSchreibDaten(); ++i)
        out.append(char(zub.SchreibDaten(i)));
    return out;
}
} // namespace

// zub is held by reference in the store function and must outlive the dialog.
frmWriteData::frmWriteData(CZub &zub, QWidget *owner)
    : frmProgData(
          writeData(zub), [&zub](const QByteArray &bytes) { zub.storeWriteData(bytes); }, owner)
{
    setObjectName(QStringLiteral("frmWriteData"));
    // Replaces the flags set by the base class. It has to happen before the dialog is shown,
    // because setWindowFlags() hides a visible window.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The layout exists here because the base constructor has already created it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}
