// The UHF read and write dialogs in the whole program against a simulated
// UHF reader: Read and Write open them for a UHF reader, and what the
// reader receives is checked byte for byte.

#include "OperatorTyping.h"
#include "TransponderDialogRig.h"
#include "UhfSimReader.h"

#include "KelvoComm.h"
#include "MainToolbar.h"
#include "ReaderConfiguration.h"
#include "SteppingClock.h"
#include "TransponderUi.h"
#include "frmInfo.h"
#include "frmRead.h"
#include "frmReadUHF2.h"
#include "frmReaderSettings.h"
#include "frmWriteUHF2.h"
#include "ucByteEingabe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace kelvosim;

constexpr quint16 Gen2Reader = 0x2185;
constexpr quint16 OlderUhfReader = 0x2063;
constexpr quint32 AccessPassword = 0x11223344;
const QString EpcText = QStringLiteral("300833B2DDD9014000000001");
const QString IsoBSerial = QStringLiteral("E0040000AABBCCDD");
// Without the region request after the version reply, whose answer would
// take the status line.
const QString Ini = QStringLiteral("[Options]\nRequestRegioncode=0\n");
constexpr int UserBytes = 128;

QByteArray userMemory()
{
    QByteArray user(UserBytes, '\0');
    for (int i = 0; i < UserBytes; ++i)
        user[i] = char(i);
    return user;
}

DeviceConfig gen2Reader()
{
    DeviceConfig d = gen2SimReader(Gen2Reader, QByteArray::fromHex(EpcText.toLatin1()));
    d.tags[0].user = userMemory();
    d.tags[0].accessPassword = AccessPassword;
    return d;
}

DeviceConfig olderReaderWithIsoB()
{
    DeviceConfig d;
    d.name = QStringLiteral("uhf");
    d.address = 0x3F;
    d.family = ReaderFamily::Uhf;
    d.deviceType = OlderUhfReader;
    TagConfig t;
    t.name = QStringLiteral("isob");
    t.type = 10;
    t.uid = QByteArray::fromHex(IsoBSerial.toLatin1());
    t.blockSize = 8;
    t.blockCount = 33;
    d.tags.push_back(t);
    return d;
}

class UhfRig : public DialogRig
{
public:
    explicit UhfRig(const DeviceConfig &device, const WaitClock *clock = nullptr)
        : DialogRig(device, Ini, QStringLiteral("uhfdialogs"), clock)
    {}

    QString lastDataLine() const
    {
        const auto &model = app->views.data;
        const int rows = model.rowCount();
        return rows ? model.data(model.index(rows - 1), Qt::DisplayRole).toString() : QString();
    }

    qint32 iniNumber(const QString &section, const char *key) const
    {
        return app->iniFile.GetNumber(section, QLatin1String(key), NotStored);
    }

    static constexpr qint32 NotStored = -12345;
};

int row(const QListWidget *list, const QString &text)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == text)
            return i;
    return -1;
}

void choose(QComboBox *combo, int code)
{
    const int index = combo->findData(code);
    ASSERT_GE(index, 0) << code;
    combo->setCurrentIndex(index);
}

// Clicks Cancel in the busy dialog as soon as it shows.
class BusyCanceller
{
public:
    int clicks = 0;

private:
    WhenAnyShown<frmInfo> m_canceller{[this](frmInfo *info) {
        if (!info->isVisible())
            return;
        info->cmdCancel()->click();
        ++clicks;
    }};
};

TEST(UhfTagDialogsEndToEnd, ReadOfTheEpcAreaSendsAPlainRead)
{
    UhfRig p(gen2Reader());
    QPointer<frmReadUHF2> d = p.openDialog<frmReadUHF2>("mnuread");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), "READ Command");
    EXPECT_EQ(d->cbSerialNumber->count(), 0);
    // "auto refresh": a serial number the reply side adds comes in at once,
    // with the tag type it was read with.
    p.app->addSerialNumber(EpcText, 16);
    ASSERT_EQ(d->cbSerialNumber->count(), 1);
    EXPECT_EQ(d->cbSerialNumber->currentText(), EpcText);
    EXPECT_EQ(d->cbSerialNumber->itemData(0).toInt(), 16);
    EXPECT_EQ(transponderui::comboTexts(d->cbTagType), QStringList{"EPC class 1 GEN 2"});
    EXPECT_TRUE(d->cbChipType->isVisible());
    d->lbQuickSelect->setCurrentRow(row(d->lbQuickSelect, "EPC Electronic Product Code"));
    EXPECT_EQ(d->cbStartBlock->currentText(), "66");
    EXPECT_EQ(d->cbNumberOfBlocks->currentText(), "6");
    d->cmdOk->click();
    EXPECT_EQ(p.received(), QStringList{"131: 06 10 42 " + hexList(EpcText)});
    EXPECT_TRUE(p.waitFor([&] { return p.lastDataLine().contains(EpcText); }))
        << p.lastDataLine().toStdString();
    // The window closes after Read! and the choice is stored.
    EXPECT_TRUE(p.waitFor([&] { return !d || !d->isVisible(); }));
    EXPECT_EQ(p.iniNumber(modUHF::UhfReadSection, "QuickSelect"), 203);
    EXPECT_EQ(p.iniNumber(modUHF::UhfReadSection, "TagType"), 16);
}

TEST(UhfTagDialogsEndToEnd, ReadWithTheAccessPasswordSendsAccessAndByteRead)
{
    UhfRig p(gen2Reader());
    QPointer<frmReadUHF2> d = p.openDialog<frmReadUHF2>("mnuread");
    ASSERT_TRUE(d);
    d->cbSerialNumber->setEditText(EpcText);
    d->CheckBoxUseTransponderPassword->setChecked(true);
    EXPECT_TRUE(d->ucByteEingabeTransponderPassword->isVisible());
    d->ucByteEingabeTransponderPassword->LetBytes(QByteArray::fromHex("11223344"));
    d->cbStartBlock->setEditText("224");
    choose(d->cbNumberOfBlocks, 4);
    d->cmdOk->click();
    EXPECT_EQ(p.received(),
              QStringList{"136: 10 0c " + hexList(EpcText) + " 01 04 11 22 33 44 10 40 00 03 08"});
    EXPECT_EQ(p.app->views.statusLine.text(), "tag functions successful");
    // Words 224..227 are bytes 64..71 of the user bank.
    EXPECT_TRUE(p.lastDataLine().startsWith("4041424344454647")) << p.lastDataLine().toStdString();
    EXPECT_TRUE(p.waitFor([&] { return !d || !d->isVisible(); }));

    // The box is ticked again at the next opening; the password is not kept.
    QPointer<frmReadUHF2> again = p.openDialog<frmReadUHF2>("mnuread");
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->CheckBoxUseTransponderPassword->isChecked());
    EXPECT_EQ(again->ucByteEingabeTransponderPassword->GetBytes(), QByteArray(4, '\0'));
    EXPECT_EQ(p.app->iniFile.GetString(modUHF::UhfReadSection, "Password", "none"), "none");
    again->reject();
}

TEST(UhfTagDialogsEndToEnd, WriteOfIsoBBlocksWithoutSerialNumber)
{
    UhfRig p(olderReaderWithIsoB());
    QPointer<frmWriteUHF2> w = p.openDialog<frmWriteUHF2>("mnuWrite");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "WRITE Command");
    choose(w->cbTagType, 10);
    EXPECT_FALSE(w->cbChipType->isVisible());
    EXPECT_FALSE(w->CheckBoxUseTransponderPassword->isVisible());
    EXPECT_EQ(w->cbBlockSize->currentText(), "8");
    w->cbSerialNumber->setEditText(QString());
    w->cbStartBlock->setEditText("1");
    choose(w->cbNumberOfBlocks, 4);
    EXPECT_EQ(w->ucByteEingabeSchreibdaten->CountEnabled(), 32);
    QByteArray data;
    for (int i = 0; i < 32; ++i)
        data.append(char(0xA0 + i));
    w->ucByteEingabeSchreibdaten->LetBytes(data);
    w->cmdOk->click();
    EXPECT_EQ(p.received(), QStringList{"132: 04 0a 01 08 00 00 00 00 00 00 00 00 " +
                                        QString::fromLatin1(data.toHex(' '))});
    EXPECT_EQ(p.sim->device(0)->tag(QStringLiteral("isob"))->memory.mid(8, 32), data);
    EXPECT_TRUE(p.waitFor([&] { return !w || !w->isVisible(); }));
    EXPECT_EQ(p.iniNumber(modUHF::UhfWriteSection, "StartBlock"), 1);
    EXPECT_EQ(p.iniNumber(modUHF::UhfWriteSection, "BlockSize"), 8);

    // The grid shows the bytes of the last write again.
    QPointer<frmWriteUHF2> again = p.openDialog<frmWriteUHF2>("mnuWrite");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->ucByteEingabeSchreibdaten->GetBytes(), data);
    again->reject();
}

// Chip 2059 offers 40 blocks; their 80 bytes all travel with the request.
TEST(UhfTagDialogsEndToEnd, FortyBlocksOfChip2059AreSentWithTheirData)
{
    UhfRig p(gen2Reader());
    QPointer<frmWriteUHF2> w = p.openDialog<frmWriteUHF2>("mnuWrite");
    ASSERT_TRUE(w);
    w->cbSerialNumber->setEditText(EpcText);
    choose(w->cbChipType, 2059);
    w->cbStartBlock->setEditText("192");
    choose(w->cbNumberOfBlocks, 40);
    EXPECT_EQ(w->ucByteEingabeSchreibdaten->CountEnabled(), 80);
    QByteArray data(80, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(0xFF - i);
    w->ucByteEingabeSchreibdaten->LetBytes(data);
    w->cmdOk->click();
    EXPECT_EQ(p.received(), QStringList{"132: 28 10 c0 02 " + hexList(EpcText) + " " +
                                        QString::fromLatin1(data.toHex(' '))});
    EXPECT_EQ(p.sim->device(0)->tag(QStringLiteral("epc"))->banks[3].left(80), data);
}

// A start block typed as a prefix of a listed one is the block written:
// "2" among the user memory's 192..223 writes block 2, not 200.
TEST(UhfTagDialogsEndToEnd, TypedStartBlockIsTheBlockWrittenNotAListedCompletion)
{
    UhfRig p(gen2Reader());
    QPointer<frmWriteUHF2> w = p.openDialog<frmWriteUHF2>("mnuWrite");
    ASSERT_TRUE(w);
    w->cbSerialNumber->setEditText(EpcText);
    const int user = row(w->lbQuickSelect, "User Memory");
    ASSERT_GE(user, 0);
    w->lbQuickSelect->setCurrentRow(user);
    ASSERT_GE(w->cbStartBlock->findText("200"), 0);
    ASSERT_TRUE(testsupport::typeIntoCombo(w->cbStartBlock, "2"));
    EXPECT_EQ(w->cbStartBlock->currentText(), "2");
    choose(w->cbNumberOfBlocks, 1);
    w->cmdOk->click();
    const QStringList frames = p.received();
    ASSERT_FALSE(frames.isEmpty());
    // 132: count, tag type, start block, block size, serial number, data.
    const QStringList fields = frames.first().split(' ');
    EXPECT_EQ(fields.value(0), "132:");
    EXPECT_EQ(fields.value(3), "02") << frames.first().toStdString();
    if (w)
        w->reject();
}

// A reader that stays silent: the read goes out at 0, about 2 and about 4 s
// on the program's clock, then the time-out message follows.
TEST(UhfTagDialogsEndToEnd, SilentReaderGetsThreeSendsThenTheTimeOut)
{
    SteppingClock clock(10);
    UhfRig p(gen2Reader(), &clock);
    QList<qint64> sentAt;
    p.sim->device(0)->setHandler(131, [&](SimDevice &, const SimCommand &) {
        sentAt << clock.peek();
        return std::optional<SimReply>();
    });
    // The clock moves on to a wait's end only once the reader heard every
    // frame the program wrote: a frame still on its way is not silence.
    int written = 0;
    QObject::connect(&p.app->connection.dc(), &KelvoComm::BytesSent,
                     [&](const QByteArray &) { ++written; });
    const size_t heardBefore = p.sim->recorder().frames(RecordEntry::Direction::Received).size();
    clock.settled = [&] {
        return p.sim->recorder().frames(RecordEntry::Direction::Received).size() - heardBefore ==
               size_t(written);
    };
    ReaderMessages messages;
    QPointer<frmReadUHF2> d = p.openDialog<frmReadUHF2>("mnuread");
    ASSERT_TRUE(d);
    d->chkOnTop->setChecked(true);
    d->cmdOk->click();
    ASSERT_EQ(sentAt.size(), 3);
    EXPECT_NEAR(double(sentAt[1] - sentAt[0]), 2000, 300);
    EXPECT_NEAR(double(sentAt[2] - sentAt[0]), 4000, 600);
    EXPECT_TRUE(messages.shown.join('\n').contains("communication timeout"))
        << messages.shown.join('\n').toStdString();
    // Kept open, and usable again.
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->isVisible() && d->isEnabled() && d->cmdOk->isEnabled());
    d->reject();
}

TEST(UhfTagDialogsEndToEnd, ErrorCardTypeEndsTheReadAfterOneSend)
{
    UhfRig p(gen2Reader());
    int sends = 0;
    p.sim->device(0)->setHandler(131, [&](SimDevice &, const SimCommand &command) {
        ++sends;
        SimReply r;
        r.cmd = command.cmd;
        r.err = 0x82;
        return std::optional<SimReply>(r);
    });
    QPointer<frmReadUHF2> d = p.openDialog<frmReadUHF2>("mnuread");
    ASSERT_TRUE(d);
    d->cmdOk->click();
    EXPECT_EQ(sends, 1);
    EXPECT_TRUE(p.boxes.join('\n').contains("error card type")) << p.boxes.join('\n').toStdString();
}

TEST(UhfTagDialogsEndToEnd, CancelDuringTheWaitKeepsTheWindowAndTheSettings)
{
    UhfRig p(gen2Reader());
    p.sim->device(0)->setHandler(
        131, [](SimDevice &, const SimCommand &) { return std::optional<SimReply>(); });
    QPointer<frmReadUHF2> d = p.openDialog<frmReadUHF2>("mnuread");
    ASSERT_TRUE(d);
    d->cbStartBlock->setEditText("77");
    BusyCanceller cancel;
    ReaderMessages messages;
    d->cmdOk->click();
    EXPECT_GE(cancel.clicks, 1);
    EXPECT_FALSE(p.received().isEmpty());
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('\n').toStdString();
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->isVisible());
    for (const char *key : {"StartBlock", "QuickSelect", "TagType", "NumberOfBlocks"})
        EXPECT_EQ(p.iniNumber(modUHF::UhfReadSection, key), UhfRig::NotStored) << key;
    d->reject();
}

// Menu items, toolbar buttons, the keys and the reader settings window's F3
// and F4 open the UHF dialogs for a UHF reader; each is single.
TEST(UhfTagDialogsEndToEnd, EveryRoadOpensTheUhfDialogs)
{
    UhfRig p(olderReaderWithIsoB());
    // The reader settings window's F3 and F4 (the keys themselves are the
    // HF dialogs' test): modal.
    auto *settings = dynamic_cast<frmReaderSettings *>(p.app->readerConfiguration.view());
    ASSERT_NE(settings, nullptr);
    QStringList opened;
    {
        WhenAnyShown<QDialog> modal([&](QDialog *dialog) {
            if (!dialog->isModal())
                return;
            opened << dialog->objectName();
            dialog->reject();
        });
        for (const auto &action : {settings->showReadWindow, settings->showWriteWindow}) {
            ASSERT_TRUE(action);
            action();
        }
        EXPECT_EQ(opened, (QStringList{"frmReadUHF2", "frmWriteUHF2"}));
        // The key "W": modal too.
        p.window->show();
        p.window->activateWindow();
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus && p.window->isAncestorOf(focus) ? focus : p.window, Qt::Key_W);
        EXPECT_EQ(opened.value(2), "frmWriteUHF2");
    }

    auto *read = p.openDialog<frmReadUHF2>("mnuread");
    ASSERT_NE(read, nullptr);
    // The toolbar's button finds the open window.
    QAction *button = p.window->commands().toolbar().button(QStringLiteral("read"));
    ASSERT_NE(button, nullptr);
    button->trigger();
    EXPECT_EQ(p.window->findChildren<frmReadUHF2 *>().size(), 1);
    auto *write = p.openDialog<frmWriteUHF2>("mnuWrite");
    ASSERT_NE(write, nullptr);
    p.action("mnuWrite")->trigger();
    EXPECT_EQ(p.window->findChildren<frmWriteUHF2 *>().size(), 1);
    EXPECT_TRUE(p.window->findChildren<frmRead *>().isEmpty());
    read->reject();
    write->reject();
}

// The read and write dialogs carry the toolbar's "read" and "write"
// pictures as their icons.
TEST(UhfTagDialogsEndToEnd, DialogsCarryTheirToolbarIcons)
{
    UhfRig p(gen2Reader());
    const auto sameIcon = [](const QWidget *w, const char *image) {
        return w->testAttribute(Qt::WA_SetWindowIcon) &&
               w->windowIcon().pixmap(16).toImage() ==
                   MainToolbar::image(QLatin1String(image)).pixmap(16).toImage();
    };
    QPointer<frmReadUHF2> read = p.openDialog<frmReadUHF2>("mnuread");
    ASSERT_TRUE(read);
    EXPECT_TRUE(sameIcon(read, "read"));
    QPointer<frmWriteUHF2> write = p.openDialog<frmWriteUHF2>("mnuWrite");
    ASSERT_TRUE(write);
    EXPECT_TRUE(sameIcon(write, "write"));
    EXPECT_FALSE(sameIcon(write, "read"));
    read->reject();
    write->reject();
}

} // namespace
