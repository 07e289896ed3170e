/*
 * Works on the controls of a host window: it positions windows, switches whole frames on and off,
 * fills and selects combo boxes, and asks for or reports text. The two frame functions share
 * enableFrameControls and differ only in how they treat pictures. The filling functions load the
 * combo box silently and then select once, so connected slots see the finished list.
 */
#include "utlWidgets.h"

#include "ModLB.h"
#include "ProgramTitle.h"
#include "TextBoxFilter.h"
#include "Windows.h"
#include "mox.h"
#include "moxWidgets.h"
#include "utl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSignalBlocker>

namespace utlWidgets {

namespace {

// A widget's outer rectangle in screen coordinates (windows with their
// frame).
QRect outerRect(const QWidget *w)
{
    if (w->isWindow())
        return w->frameGeometry();
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

void enableFrameControls(QWidget *frame, QWidget *window, bool enabled, bool images)
{
    const QList<QWidget *> controls = window->findChildren<QWidget *>();
    for (QWidget *control : controls) {
        // The search covers the whole window, so it must be narrowed to direct children. Controls
        // deeper inside keep their own state but are still disabled through their parents.
        if (control->parentWidget() != frame || qobject_cast<QMenu *>(control))
            continue;
        // A control with an `Enabled` property of its own (the byte entry
        // control opens and closes its cells through it) is set through that
        // property: QWidget::setEnabled is not virtual and would miss it.
        if (control->metaObject()->indexOfProperty("Enabled") >= 0)
            control->setProperty("Enabled", enabled);
        else
            control->setEnabled(enabled);
        if (images) {
            auto *label = qobject_cast<QLabel *>(control);
            if (label && !label->pixmap().isNull())
                label->setVisible(enabled);
        }
    }
    // The controls carry their own disabled state as well, so enabling only the frame later would
    // not bring them back.
    frame->setEnabled(enabled);
}

} // namespace

void centreForm(QWidget *window, QWidget *reference)
{
    const QRect ref = outerRect(reference);
    const QRect own = outerRect(window);
    // For a reference at left 100 and 800 wide, a window 300 wide goes to 100 + 250 = 350. A
    // window larger than the reference sticks out on both sides.
    QPoint topLeft(ref.left() + (ref.width() - own.width()) / 2,
                   ref.top() + (ref.height() - own.height()) / 2);
    // move() on a child widget expects its parent's coordinates, not the screen's.
    if (!window->isWindow() && window->parentWidget())
        topLeft = window->parentWidget()->mapFromGlobal(topLeft);
    window->move(topLeft);
}

void enableFrame(QWidget *frame, QWidget *window, bool enabled)
{
    enableFrameControls(frame, window, enabled, false);
}

void enableFrameAndImages(QWidget *frame, QWidget *window, bool enabled)
{
    enableFrameControls(frame, window, enabled, true);
}

void fillSerialNumberCombo(QComboBox *combo, QListWidget *serialNumbers)
{
    moxWidgets::copyListToCombo(combo, serialNumbers);
    // An empty list leaves the combo box empty without a notification.
    if (combo->count() > 0)
        ModLB::selectComboNotifying(combo, 0);
}

void selectComboByData(QComboBox *combo, qint32 value)
{
    for (int i = 0; i < combo->count(); ++i) {
        if (ModLB::comboItemData(combo, i) == value) {
            ModLB::selectComboNotifying(combo, i);
            return;
        }
    }
}

void fillHexCombo(QComboBox *combo, quint8 first, quint8 last, qint16 indexToSelect)
{
    {
        // The block ends with this scope, before the selection, which has to notify.
        const QSignalBlocker block(combo);
        combo->clear();
        // The counter is an int because a quint8 could never pass a last value of 255. 16 to 18
        // gives the texts 10, 11 and 12; first above last gives none.
        for (int v = first; v <= last; ++v)
            ModLB::appendWithoutSelecting(combo, mox::hex2(static_cast<qint16>(v)), QVariant());
    }
    if (indexToSelect < combo->count())
        ModLB::selectComboNotifying(combo, indexToSelect < 0 ? -1 : indexToSelect);
}

bool inputText(const QString &prompt, const QString &title, QString &text, QWidget *parent)
{
    // The flag tells Cancel from OK with an empty text, which the returned string alone cannot.
    bool ok = false;
    const QString entered = QInputDialog::getText(parent, title.isEmpty() ? programTitle() : title,
                                                  prompt, QLineEdit::Normal, QString(), &ok);
    if (!ok)
        return false;
    text = entered;
    return true;
}

void resetAppFocus(QWidget *mainWindow, const MsgBox::Presenter &presenter)
{
    if (mainWindow && mainWindow->isVisible()) {
        // A maximised window stays maximised.
        Windows::bringToFront(mainWindow->window());
        return;
    }
    // Activation needs a shown window of that caption.
    const QString caption = mainWindow ? mainWindow->window()->windowTitle() : QString();
    const QString text = QStringLiteral("Error 5 (Invalid procedure call or argument) in "
                                        "resetAppFocus(frmQuickSearch):arg:") +
                         caption;
    // With an empty presenter the failure passes silently.
    if (presenter)
        presenter(text, programTitle(), MsgBox::OkOnly);
}

void setCheckBox(QCheckBox *box, bool value)
{
    box->setCheckState(value ? Qt::Checked : Qt::Unchecked);
}

TextBoxFilter *installDigitKeyFilter(QLineEdit *edit)
{
    return TextBoxFilter::install(edit, &utl::digitKeyFilter, false);
}

} // namespace utlWidgets
