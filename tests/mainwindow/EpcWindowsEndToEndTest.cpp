// The UCode EPC 1.19 windows in the whole program against a simulated UHF
// reader with a UCODE EPC 1.19 transponder: the write's four steps as the
// reader receives them and the transponder's new serial number; the read's
// request, the fields and barcode it shows, and the data-window line.

#include "TransponderDialogRig.h"

#include "EAN13.h"
#include "KelvoComm.h"
#include "MainToolbar.h"
#include "SteppingClock.h"
#include "TagCommands.h"
#include "UcodeEpcTag.h"
#include "frmReadEPC.h"
#include "frmWriteEPC.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace kelvosim;

constexpr quint16 UhfReader = 0x2063;
const QString Ini = QStringLiteral("[Options]\nRequestRegioncode=0\n");
// The image of 123456 / 1234567 / 1 in memory bytes 0-23.
const QByteArray ExampleImage = QByteArray::fromHex("EF0430C000000001"
                                                    "0000000000000000"
                                                    "18789004B5A10600");
// A transponder with another EPC and serial number EF 04 35 11 22 33 44 55.
const QByteArray OldImage = QByteArray::fromHex("EF04351122334455"
                                                "0000000000000000"
                                                "1800000000000600");

DeviceConfig readerWith(const QByteArray &memory)
{
    DeviceConfig d;
    d.name = QStringLiteral("uhf");
    d.address = 0x3F;
    d.family = ReaderFamily::Uhf;
    d.deviceType = UhfReader;
    d.tags.push_back(ucodeepc::tag(QStringLiteral("ucode"), memory));
    return d;
}

class EpcRig : public DialogRig
{
public:
    explicit EpcRig(const QByteArray &memory, const QString &ini = Ini,
                    SteppingClock *clock = nullptr)
        : DialogRig(readerWith(memory), ini, QStringLiteral("epcwindows"), clock)
    {
        if (!clock)
            return;
        // The clock moves on to a wait's end only once the reader heard
        // every frame the program wrote: a frame on its way is not silence.
        QObject::connect(&app->connection.dc(), &KelvoComm::BytesSent,
                         [this](const QByteArray &) { ++m_written; });
        m_heardBefore = heard();
        clock->settled = [this] { return heard() - m_heardBefore == size_t(m_written); };
    }

    // The windows' registry values go back to their defaults, so the next
    // test opens them as new.
    ~EpcRig()
    {
        for (const char *key : {"READEPCWINDOW", "WRITEEPCWINDOW"})
            app->windows.savePinned(QLatin1String(key), false);
        app->windows.saveSettingNumber(QStringLiteral("READEPCWINDOW"),
                                       QStringLiteral("showBarcode"), 0);
    }

    QString lastDataLine() const
    {
        const auto &model = app->views.data;
        const int rows = model.rowCount();
        return rows ? model.data(model.index(rows - 1), Qt::DisplayRole).toString() : QString();
    }

    size_t heard() const { return sim->recorder().frames(RecordEntry::Direction::Received).size(); }

    TagState *tag() const { return sim->device(0)->tag(QStringLiteral("ucode")); }

    template <class Window>
    int openCount() const
    {
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<Window *>(w); d && d->isVisible())
                ++n;
        return n;
    }

private:
    int m_written = 0;
    size_t m_heardBefore = 0;
};

TEST(EpcWindowsEndToEnd, WriteSendsFourStepsAndTheTagTakesItsNewSerialNumber)
{
    // Each step waits for the reply on the program's clock, which moves on
    // only once the reader heard what was written: a reply late on a
    // loaded machine is not taken for a silent transponder.
    SteppingClock clock(10);
    EpcRig p(OldImage, Ini, &clock);
    QPointer<frmWriteEPC> w = p.openDialog<frmWriteEPC>("mnuEpcWrite");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Write Ucode EPC 1.19");
    EXPECT_EQ(w->lblInfo->text(), "Write the EPC of a UCode EPC 1.19 transponder");
    EXPECT_EQ(w->txtCompanyPrefix->text(), "027461");
    EXPECT_EQ(w->txtItemReference->text(), "5190372");
    EXPECT_EQ(w->txtSerialNumber->text(), "1");
    EXPECT_FALSE(w->windowIcon().isNull());

    w->txtCompanyPrefix->setText("123456");
    w->txtItemReference->setText("1234567");
    w->txtSerialNumber->setText("1");
    w->cbSerialNumber->setEditText("EF04351122334455");
    w->cmdOk->click();
    EXPECT_EQ(p.received(),
              QStringList({"132: 01 0e 02 08 ef 04 35 11 22 33 44 55 18 78 90 04 b5 a1 06 00",
                           "132: 01 0e 01 04 ef 04 35 11 22 33 44 55 00 00 00 01",
                           "132: 01 0e 02 01 ef 04 35 11 00 00 00 01 30",
                           "132: 01 0e 03 01 ef 04 30 11 00 00 00 01 c0"}));
    EXPECT_EQ(p.tag()->memory.left(24).toHex(), ExampleImage.toHex());
    EXPECT_EQ(p.tag()->uid.toHex(), QByteArray("ef0430c000000001"));
    // Not pinned: the window closes; reopened it shows the values sent.
    EXPECT_TRUE(p.waitFor([&] { return !w || !w->isVisible(); }));
    QPointer<frmWriteEPC> again = p.openDialog<frmWriteEPC>("mnuEpcWrite");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->txtCompanyPrefix->text(), "123456");
    EXPECT_EQ(again->txtItemReference->text(), "1234567");
    again->reject();
}

TEST(EpcWindowsEndToEnd, WriteStopsAtTheFirstStepWithoutReply)
{
    SteppingClock clock(10);
    EpcRig p(OldImage, Ini, &clock);
    // The transponder takes the data block, then is gone.
    int writes = 0;
    p.sim->device(0)->setHandler(132, [&](SimDevice &device, const SimCommand &command) {
        if (++writes > 1)
            return std::optional<SimReply>();
        return commands::writeTag(device, command);
    });
    QPointer<frmWriteEPC> w = p.openDialog<frmWriteEPC>("mnuEpcWrite");
    ASSERT_TRUE(w);
    w->chkOnTop->setChecked(true);
    w->cbSerialNumber->setEditText("EF04351122334455");
    w->cmdOk->click();
    EXPECT_EQ(p.received().size(), 2);
    EXPECT_EQ(w->lastStepsDone(), 1);
    // Pinned: it stays open.
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(p.tag()->uid.toHex(), QByteArray("ef04351122334455"));
    w->reject();
}

// An empty serial-number box addresses serial number zero; without a reply
// to the data block nothing else is sent, and the unpinned window closes.
TEST(EpcWindowsEndToEnd, SilentFirstStepSendsNothingElse)
{
    SteppingClock clock(10);
    EpcRig p(OldImage, Ini, &clock);
    p.sim->device(0)->setHandler(
        132, [](SimDevice &, const SimCommand &) { return std::optional<SimReply>(); });
    QPointer<frmWriteEPC> w = p.openDialog<frmWriteEPC>("mnuEpcWrite");
    ASSERT_TRUE(w);
    w->cbSerialNumber->setEditText(QString());
    w->cmdOk->click();
    EXPECT_EQ(p.received(), QStringList{"132: 01 0e 02 08 00 00 00 00 00 00 00 00 "
                                        "18 1a d1 53 cc b9 06 00"});
    EXPECT_TRUE(p.waitFor([&] { return !w || !w->isVisible(); }));
}

TEST(EpcWindowsEndToEnd, FieldsTakeDigitsOnly)
{
    EpcRig p(OldImage);
    QPointer<frmWriteEPC> w = p.openDialog<frmWriteEPC>("mnuEpcWrite");
    ASSERT_TRUE(w);
    w->txtCompanyPrefix->setText("12a4");
    EXPECT_EQ(w->txtCompanyPrefix->text(), "1204");
    w->txtCompanyPrefix->setText("123456789");
    EXPECT_EQ(w->txtCompanyPrefix->text(), "123456");
    w->txtSerialNumber->clear();
    EXPECT_EQ(w->txtSerialNumber->text(), "1");
    w->txtSerialNumber->setText("274877906944");
    EXPECT_EQ(w->txtSerialNumber->text(), "274877906943");
    // A typed letter is dropped.
    w->txtItemReference->setFocus();
    w->txtItemReference->selectAll();
    QTest::keyClicks(w->txtItemReference, "7x");
    EXPECT_EQ(w->txtItemReference->text(), "7");
    w->reject();
}

TEST(EpcWindowsEndToEnd, ReadShowsFieldsBarcodeAndTheDecodedDataLine)
{
    EpcRig p(ExampleImage);
    // A tag-data reply puts the serial number into the list.
    QPointer<frmReadEPC> r = p.openDialog<frmReadEPC>("mnuEpcRead");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->windowTitle(), "Read UCode EPC 1.19");
    EXPECT_FALSE(r->EAN131->isVisible());
    EXPECT_FALSE(r->txtCompanyPrefix->isEnabled());
    r->chkShowBarcode->setChecked(true);
    r->chkOnTop->setChecked(true);
    r->cbSerialNumber->setEditText("EF0430C000000001");
    r->cmdOk->click();
    EXPECT_TRUE(p.waitFor([&] { return !p.received().isEmpty(); }));
    EXPECT_EQ(p.received(), QStringList{"131: 03 0e 00 ef 04 30 c0 00 00 00 01"});
    EXPECT_TRUE(p.waitFor([&] { return r->txtCompanyPrefix->text() == "123456"; }));
    EXPECT_EQ(r->txtItemReference->text(), "1234567");
    EXPECT_EQ(r->txtSerialNumber->text(), "1");
    EXPECT_EQ(r->EAN131->code(), "1123456234567");
    EXPECT_TRUE(r->EAN131->isVisible());
    EXPECT_EQ(p.lastDataLine().left(43), "EF0430C000000001-123456-1234567-00000000000")
        << p.lastDataLine().toStdString();

    // The serial-number frame refreshes the list on a click.
    EXPECT_EQ(r->cbSerialNumber->count(), 0);
    QTest::mouseClick(r->frame(4), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(r->cbSerialNumber->count(), 1);

    // The command while it is open brings the same window to the front.
    p.action("mnuEpcRead")->trigger();
    EXPECT_EQ(p.openCount<frmReadEPC>(), 1);
    r->reject();
    // Stored: the pin and the barcode choice.
    EXPECT_EQ(p.app->windows.getSettingNumber("READEPCWINDOW", "showBarcode", 0), 1);
    EXPECT_EQ(p.app->windows.getSettingNumber("READEPCWINDOW", "onTop", 0), 1);
}

TEST(EpcWindowsEndToEnd, ClosedWindowAndDisplayOptionLeaveTheRawLine)
{
    EpcRig p(ExampleImage);
    QPointer<frmReadEPC> r = p.openDialog<frmReadEPC>("mnuEpcRead");
    ASSERT_TRUE(r);
    r->cbSerialNumber->setEditText("EF0430C000000001");
    // Unpinned: the window closes as the read goes out; the decoded EPC
    // still reaches the data window.
    r->cmdOk->click();
    EXPECT_TRUE(p.waitFor([&] { return !r || !r->isVisible(); }));
    EXPECT_TRUE(p.waitFor([&] { return p.lastDataLine().contains("-123456-1234567-"); }))
        << p.lastDataLine().toStdString();
    EXPECT_EQ(p.app->modEpc.readView(), nullptr);

    // "Display EPC in Data Window As SGTIN98 Numbers" off: the raw data.
    p.action("mnuOptionsEpcShowNumbers")->trigger();
    EXPECT_FALSE(p.app->settings.showEpcNumbers);
    p.mark();
    p.app->views.data.clearWindow();
    p.app->readerCommands.busReadTag({3, 14, 0, 0, QByteArray::fromHex("EF0430C000000001"), {}});
    EXPECT_TRUE(p.waitFor([&] { return p.lastDataLine().contains("18789004B5A10600"); }))
        << p.lastDataLine().toStdString();
}

TEST(EpcWindowsEndToEnd, ToolbarButtonsOpenTheWindows)
{
    EpcRig p(ExampleImage, Ini + "[Toolbar]\nbuttonReadEPC=1\nbuttonWriteEPC=1\n");
    QAction *read = p.window->commands().toolbar().button("readEPC");
    QAction *write = p.window->commands().toolbar().button("writeEPC");
    ASSERT_TRUE(read && write);
    EXPECT_TRUE(read->isEnabled());
    EXPECT_TRUE(write->isEnabled());
    EXPECT_TRUE(p.action("mnuUcodeEpcSpecial") == nullptr ||
                p.action("mnuUcodeEpcSpecial")->isVisible());
    write->trigger();
    EXPECT_TRUE(p.waitFor([&] { return p.openCount<frmWriteEPC>() == 1; }));
    write->trigger();
    EXPECT_EQ(p.openCount<frmWriteEPC>(), 1);
    read->trigger();
    EXPECT_TRUE(p.waitFor([&] { return p.openCount<frmReadEPC>() == 1; }));
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
            d->reject();
}

} // namespace
