// The HF transponder dialogs as windows of the running program against the
// simulated reader: one read and one write dialog at a time, their icons and
// pin, the serial number they start with, the tab order for LF readers, and
// the error a Mifare step reports when another reply comes.

#include "TransponderDialogRig.h"

#include "ModMifare.h"
#include "frmAFI.h"
#include "frmLock.h"
#include "frmRead.h"
#include "frmWrite.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace kelvosim;
using namespace tagdialogfixtures;

DeviceConfig reader(quint16 type)
{
    DeviceConfig d;
    d.name = QStringLiteral("reader");
    d.address = 0x3F;
    d.deviceType = type;
    return d;
}

template <class Dialog>
QList<Dialog *> openDialogs()
{
    QList<Dialog *> open;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<Dialog *>(w); d && d->isVisible())
            open << d;
    return open;
}

// The widget the first Tab stop of `window` lands on.
QWidget *firstTabStop(QWidget *window)
{
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        QWidget *target = w->focusProxy() ? w->focusProxy() : w;
        if ((target->focusPolicy() & Qt::TabFocus) && target->isVisibleTo(window) &&
            target->isEnabled())
            return target;
    }
    return nullptr;
}

TEST(TagDialogWindowsEndToEnd, ReadAndWriteAreSingleWindowsWithIconsAndPins)
{
    DialogRig p(hfReader(), QString(), QStringLiteral("tagwindows"));
    for (const char *item : {"mnuread", "mnuWrite"}) {
        SCOPED_TRACE(item);
        p.action(item)->trigger();
        p.action(item)->trigger();
        QWidget *open = nullptr;
        if (QLatin1String(item) == QLatin1String("mnuread")) {
            ASSERT_EQ(openDialogs<frmRead>().size(), 1);
            auto *r = openDialogs<frmRead>().front();
            EXPECT_FALSE(r->chkOnTop->icon().isNull());
            EXPECT_EQ(r->chkOnTop->toolTip(), "stay on top");
            open = r;
        } else {
            ASSERT_EQ(openDialogs<frmWrite>().size(), 1);
            auto *w = openDialogs<frmWrite>().front();
            EXPECT_FALSE(w->chkOnTop->icon().isNull());
            open = w;
        }
        EXPECT_FALSE(open->windowIcon().isNull());
        // The second command brought the open one to the front.
        EXPECT_TRUE(QTest::qWaitForWindowActive(open));
        static_cast<QDialog *>(open)->reject();
    }
    bool lockIcon = false;
    p.runModal<frmLock>("mnuLockBlock", [&](frmLock *d) { lockIcon = !d->windowIcon().isNull(); });
    EXPECT_TRUE(lockIcon);
}

TEST(TagDialogWindowsEndToEnd, LockAndAfiStartOnTheFirstSerialNumberAndATypedOneIsNoPosition)
{
    DialogRig p(hfReader(), QString(), QStringLiteral("tagwindows"));
    p.window->commands().commands.run(QStringLiteral("mnuInventory"));
    ASSERT_TRUE(p.waitFor([&] { return p.app->serialNumberLists.lbSerialNumbers.size() == 2; }));
    const QString first = p.app->serialNumberLists.lbSerialNumbers.front();
    QString lockSerial, afiSerial;
    p.runModal<frmLock>("mnuLockBlock",
                        [&](frmLock *d) { lockSerial = d->cbSerialNumber->currentText(); });
    p.runModal<frmAFI>("mnuWriteAFI",
                       [&](frmAFI *d) { afiSerial = d->cbSerialNumber->currentText(); });
    EXPECT_EQ(lockSerial, first);
    EXPECT_EQ(afiSerial, first);

    // A serial number typed in, even one the list holds, is no list position.
    auto *r = p.openDialog<frmRead>("mnuread");
    ASSERT_NE(r, nullptr);
    r->cbTagType->setCurrentIndex(r->cbTagType->findData(1));
    r->cbSerialNumber->setCurrentIndex(1);
    QLineEdit *edit = r->cbSerialNumber->lineEdit();
    edit->selectAll();
    QTest::keyClicks(edit, first);
    ASSERT_EQ(r->cbSerialNumber->currentText(), first);
    r->cmdOk->click();
    EXPECT_EQ(p.app->settings.tagOps.readSettings.serialIndex, -1);

    // Chosen from the list, it is.
    r = p.openDialog<frmRead>("mnuread");
    ASSERT_NE(r, nullptr);
    r->cbTagType->setCurrentIndex(r->cbTagType->findData(1));
    r->cbSerialNumber->setCurrentIndex(1);
    r->cmdOk->click();
    EXPECT_EQ(p.app->settings.tagOps.readSettings.serialIndex, 1);
}

TEST(TagDialogWindowsEndToEnd, TheWriteDialogOfAnLfReaderStartsOnTheData)
{
    DialogRig p(reader(0x2036), QString(), QStringLiteral("tagwindows"));
    auto *w = p.openDialog<frmWrite>("mnuWrite");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(firstTabStop(w), w->cbData);
    w->reject();
}

TEST(TagDialogWindowsEndToEnd, AMifareStepAnsweredByAnotherReplyShowsThatError)
{
    DeviceConfig d = desktopProgrammer();
    DialogRig p(d, QString(), QStringLiteral("tagwindows"));
    // A reader error noted before: the error shown must not be this one.
    p.app->readerState.lastReaderError = 0x24;
    // The reader answers the Mifare steps with a reply of another command.
    p.sim->device(0)->config().answerAs[ModMifare::Command] = 0x30;
    p.app->serialNumberLists.lbSerialNumbers = {MifareSerial};
    auto *r = p.openDialog<frmRead>("mnuread");
    ASSERT_NE(r, nullptr);
    r->cbTagType->setCurrentIndex(r->cbTagType->findData(20));
    ReaderMessages messages;
    r->cmdOk->click();
    ASSERT_TRUE(p.waitFor([&] { return !messages.shown.isEmpty(); }));
    EXPECT_EQ(p.app->readerState.lastReaderError, -2);
    EXPECT_TRUE(messages.shown.front().contains("ERRORCODE: FFFE"))
        << messages.shown.join('\n').toStdString();
}

} // namespace
