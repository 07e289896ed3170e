// The read and write dialogs of a reader in ASCII mode, through the program
// as main() builds it, over a pseudo-terminal to the simulated reader: the
// menu items and keys open them, their command texts reach the reader framed
// as STX text [BCC] CR LF, and the replies reach the data window and the
// status line.

#include "CIniFile.h"
#include "JoinRig.h"
#include "OperatorTyping.h"
#include "TransponderUi.h"
#include "frmRead.h"
#include "frmReadOrvik.h"
#include "frmWrite.h"
#include "frmWriteOrvik.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

using namespace joins;

const QString AsciiMode = QStringLiteral("[Options]\r\nKelvo=0\r\n");
const QString FirstSerial = QStringLiteral("E0040100AABBCC01");
const QString SecondSerial = QStringLiteral("E0040100AABBCC02");

DeviceConfig asciiReader()
{
    DeviceConfig d = readerWithTags(0x2026, 2);
    for (TagConfig &t : d.tags)
        t.memory = QByteArray::fromHex("0102030405060708090A0B0C0D0E0F10");
    return d;
}

template <class Dialog>
QList<Dialog *> openDialogs()
{
    QList<Dialog *> found;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<Dialog *>(w); d && d->isVisible())
            found << d;
    return found;
}

QByteArray frameOf(const QByteArray &text, bool bcc)
{
    QByteArray line = "\x02" + text;
    if (bcc) {
        quint8 x = 0;
        for (char c : text)
            x ^= quint8(c);
        line.append(char(x | 0x80));
    }
    return line + "\r\n";
}

// The program in ASCII mode against a reader with two SLI tags, the
// reader's register and serial numbers known to it.
class AsciiDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        p = std::make_unique<JoinRig>(asciiReader(), AsciiMode, QStringLiteral("ascii dialogs"),
                                      LinkKind::Pty);
        ASSERT_FALSE(p->app->readerState.busMode);
        ASSERT_EQ(p->app->readerState.identity.deviceType, 0x2026);
        const QByteArray readerRegister = p->sim->device(0)->hfBlock();
        p->app->readerCommands.readConfiguration();
        ASSERT_TRUE(p->waitFor([&] {
            return p->app->readerConfiguration.configurationRegister().bytes() == readerRegister;
        }));
        p->app->readerCommands.requestInventory();
        ASSERT_TRUE(
            p->waitFor([&] { return p->app->serialNumberLists.lbSerialNumbers.size() == 2; }));
        mark();
    }

    void TearDown() override
    {
        // The HF bus dialogs never opened, and no bus frame went out.
        EXPECT_TRUE(openDialogs<frmRead>().isEmpty());
        EXPECT_TRUE(openDialogs<frmWrite>().isEmpty());
        if (p) {
            EXPECT_TRUE(p->sim->recorder().frames(RecordEntry::Direction::Received).empty());
        }
        p.reset();
    }

    void mark()
    {
        m_lines = linesReceived().size();
        m_dataLines = p->app->views.data.count();
    }

    QList<QByteArray> linesReceived() const
    {
        QList<QByteArray> lines;
        for (const RecordEntry &e : p->sim->recorder().entries())
            if (e.kind == RecordEntry::Kind::Ascii &&
                e.direction == RecordEntry::Direction::Received)
                lines << e.bytes;
        return lines;
    }

    // Waits for the next line the reader receives and returns it.
    QByteArray nextLine()
    {
        if (!p->waitFor([&] { return linesReceived().size() > m_lines; }))
            return QByteArray();
        return linesReceived().at(m_lines++);
    }

    // Waits for the next data-window line.
    QString nextDataLine()
    {
        if (!p->waitFor([&] { return p->app->views.data.count() > m_dataLines; }))
            return QString();
        return p->app->views.data.lineText(m_dataLines++);
    }

    template <class Dialog>
    Dialog *openFromMenu(const char *item)
    {
        QAction *a = p->action(item);
        EXPECT_TRUE(a && a->isEnabled()) << item;
        if (!a)
            return nullptr;
        a->trigger();
        const auto open = openDialogs<Dialog>();
        return open.size() == 1 ? open.front() : nullptr;
    }

    // Presses a key where the operator's keys go while `drive` works the
    // modal dialog it opens.
    template <class Dialog>
    bool withModal(Qt::Key key, const std::function<void(Dialog *)> &drive)
    {
        QObject context;
        bool driven = false;
        QTimer::singleShot(0, &context, [&] {
            auto *d = qobject_cast<Dialog *>(QApplication::activeModalWidget());
            if (!d)
                return;
            driven = true;
            drive(d);
            if (d->isVisible())
                d->reject();
        });
        p->key(key);
        return driven;
    }

    std::unique_ptr<JoinRig> p;

private:
    qsizetype m_lines = 0;
    int m_dataLines = 0;
};

TEST_F(AsciiDialogs, ReadDialogIsSingleAndItsThreeCommandsReachTheReader)
{
    auto *d = openFromMenu<frmReadOrvik>("mnuread");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "READ command");
    // A second Read brings the open dialog to the front.
    p->action("mnuread")->trigger();
    EXPECT_EQ(openDialogs<frmReadOrvik>(), QList<frmReadOrvik *>{d});
    // Pinned, it stays open after each Send.
    d->chkOnTop->setChecked(true);
    EXPECT_EQ(d->cbBlockRead->itemText(0), "serial No");
    // After a start no serial number is chosen.
    EXPECT_EQ(d->cbSerialNumber->currentIndex(), -1);

    // Standard read of block 3, two blocks, of the second tag.
    d->optReadCommand[1]->click();
    EXPECT_TRUE(d->cbNumBlocks->isEnabled());
    EXPECT_TRUE(d->cbSerialNumber->isEnabled()); // the register has SNR set
    d->cbBlockRead->setCurrentIndex(4);
    d->cbTagType->setCurrentIndex(d->cbTagType->findData(4));
    d->cbNumBlocks->setCurrentIndex(1);
    d->cbSerialNumber->setCurrentIndex(d->cbSerialNumber->findText(SecondSerial));
    ASSERT_EQ(d->cbSerialNumber->currentText(), SecondSerial);
    d->cmdOk->click();
    EXPECT_EQ(nextLine(), frameOf("N03042" + SecondSerial.toLatin1(), false));
    EXPECT_EQ(nextDataLine(), SecondSerial + "0D0E0F1000000000 [BLOCK 3]");
    ASSERT_TRUE(d->isVisible());

    // Multiple read: block and count are not used.
    d->optReadCommand[2]->click();
    EXPECT_FALSE(d->cbBlockRead->isEnabled());
    EXPECT_FALSE(d->cbNumBlocks->isEnabled());
    d->cbSerialNumber->setCurrentIndex(d->cbSerialNumber->findText(FirstSerial));
    d->cmdOk->click();
    EXPECT_EQ(nextLine(), frameOf("M04" + FirstSerial.toLatin1(), false));
    EXPECT_TRUE(nextDataLine().startsWith(FirstSerial + "01020304 ["));

    // Simple read of block 0 with the block check character on.
    auto *bcc = p->window->findChild<QAction *>(QStringLiteral("mnuBcc"));
    ASSERT_NE(bcc, nullptr);
    bcc->trigger();
    ASSERT_TRUE(p->app->readerState.useBcc);
    d->optReadCommand[0]->click();
    EXPECT_FALSE(d->cbSerialNumber->isEnabled());
    d->cbBlockRead->setCurrentIndex(1);
    d->chkOnTop->setChecked(false);
    d->cmdOk->click();
    EXPECT_EQ(nextLine(), frameOf("L00", true));
    EXPECT_EQ(nextDataLine(), FirstSerial + "01020304 [BLOCK 0]");
    // Unpinned, Send closed it; the choice lives on in the read settings.
    EXPECT_TRUE(openDialogs<frmReadOrvik>().isEmpty());
    const transponder::TagOpSettings &read = p->app->settings.tagOps.readSettings;
    EXPECT_EQ(read.BlockNumber, 1);
    EXPECT_EQ(read.readCommand, 0);
    EXPECT_EQ(p->app->iniFile.GetNumber(QStringLiteral("ReadSettings"),
                                        QStringLiteral("BlockNumber"), -1),
              1);
    EXPECT_TRUE(p->boxes.isEmpty()) << p->boxes.join('\n').toStdString();
}

TEST_F(AsciiDialogs, KeysLNAndMOpenTheReadDialogWithTheirCommand)
{
    p->window->show();
    p->window->activateWindow();
    const std::pair<Qt::Key, int> keys[] = {{Qt::Key_N, 1}, {Qt::Key_M, 2}, {Qt::Key_L, 0}};
    for (const auto &[key, keyCommand] : keys) {
        const int command = keyCommand; // a lambda may not capture a structured binding (clang 14)
        bool chosen = false;
        EXPECT_TRUE(withModal<frmReadOrvik>(key, [&](frmReadOrvik *d) {
            chosen = d->optReadCommand[size_t(command)]->isChecked();
            EXPECT_TRUE(d->isModal());
        })) << command;
        EXPECT_TRUE(chosen) << command;
    }
    // "N" with the dialog open from the menu: that dialog takes the command.
    auto *d = openFromMenu<frmReadOrvik>("mnuread");
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->optReadCommand[0]->isChecked());
    p->key(Qt::Key_N);
    EXPECT_TRUE(d->optReadCommand[1]->isChecked());
    EXPECT_EQ(openDialogs<frmReadOrvik>(), QList<frmReadOrvik *>{d});
    d->reject();
}

TEST_F(AsciiDialogs, WriteDialogWritesHexAndTextDataIntoTheTag)
{
    auto *d = openFromMenu<frmWriteOrvik>("mnuWrite");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "WRITE command");
    p->action("mnuWrite")->trigger();
    EXPECT_EQ(openDialogs<frmWriteOrvik>(), QList<frmWriteOrvik *>{d});
    // The UHF readers' frames stay hidden for an HF reader.
    EXPECT_FALSE(d->fraBlocksize->isVisible());
    EXPECT_FALSE(d->fraAutofill->isVisible());
    // A click on the serial-number frame takes the main window's list again
    // and chooses its first entry.
    d->cbSerialNumber->clear();
    QTest::mouseClick(d->Frame1[4], Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(d->cbSerialNumber->count(), 2);
    EXPECT_EQ(d->cbSerialNumber->currentIndex(), 0);
    d->chkOnTop->setChecked(true);
    d->cbBlockRead->setCurrentIndex(4);
    d->cbTagType->setCurrentIndex(d->cbTagType->findData(4));
    d->cbNumBlocks->setCurrentIndex(0);
    d->cbSerialNumber->setCurrentIndex(d->cbSerialNumber->findText(SecondSerial));
    d->cbData->setEditText(QStringLiteral("1122"));
    d->cmdOk->click();
    // 4-byte blocks (the register's bit 5 is clear); anticollision names
    // the tag.
    EXPECT_EQ(nextLine(), frameOf("W04041" + SecondSerial.toLatin1() + "11220000", false));
    ASSERT_TRUE(p->waitFor([&] { return p->app->views.statusLine.text() == "write success"; }));
    const auto &tags = p->sim->device(0)->tags();
    EXPECT_EQ(tags[1].memory.mid(16, 4), QByteArray::fromHex("11220000"));
    EXPECT_EQ(tags[0].memory.mid(16, 4), QByteArray(4, '\0'));
    EXPECT_EQ(p->app->lbProgData.value(0), "1122");

    // Text entry: each character's code-page byte; too long for one SLI
    // block turns the boxes red, and Send cuts it.
    d->chkASCII->click();
    ASSERT_TRUE(p->app->settings.showAscii);
    d->cbData->setEditText(QStringLiteral("AB"));
    EXPECT_NE(d->cbData->palette().color(QPalette::Base), Qt::red);
    d->cbData->setEditText(QStringLiteral("ABCDE"));
    EXPECT_EQ(d->cbData->palette().color(QPalette::Base), Qt::red);
    d->cbData->setEditText(QStringLiteral("AB"));
    d->chkOnTop->setChecked(false);
    d->cmdOk->click();
    EXPECT_EQ(nextLine(), frameOf("W04041" + SecondSerial.toLatin1() + "41420000", false));
    ASSERT_TRUE(p->waitFor([&] {
        return p->sim->device(0)->tags()[1].memory.mid(16, 4) == QByteArray::fromHex("41420000");
    }));
    EXPECT_TRUE(openDialogs<frmWriteOrvik>().isEmpty());
    EXPECT_EQ(p->app->iniFile.GetNumber(QStringLiteral("Options"), QStringLiteral("ShowAscii"), 0),
              -1);
    EXPECT_EQ(p->app->iniFile.GetNumber(QStringLiteral("WriteSettings"),
                                        QStringLiteral("BlockNumber"), -1),
              4);
    // The next opening shows the last data text.
    d = openFromMenu<frmWriteOrvik>("mnuWrite");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->cbData->currentText(), "AB");
    EXPECT_EQ(d->cbBlockRead->currentIndex(), 4);
    d->reject();
    EXPECT_TRUE(p->boxes.isEmpty()) << p->boxes.join('\n').toStdString();
}

// Data typed as the start of a longer history entry is the data written.
TEST_F(AsciiDialogs, TypedDataIsWrittenAsTypedNotAsTheHistoryEntryItBegins)
{
    p->app->lbProgData.prepend(QStringLiteral("11223344"));
    auto *d = openFromMenu<frmWriteOrvik>("mnuWrite");
    ASSERT_NE(d, nullptr);
    ASSERT_GE(d->cbData->findText("11223344"), 0);
    d->chkOnTop->setChecked(true);
    d->cbBlockRead->setCurrentIndex(4);
    d->cbTagType->setCurrentIndex(d->cbTagType->findData(4));
    d->cbNumBlocks->setCurrentIndex(0);
    d->cbSerialNumber->setCurrentIndex(d->cbSerialNumber->findText(SecondSerial));
    ASSERT_TRUE(testsupport::typeIntoCombo(d->cbData, "1122"));
    EXPECT_EQ(d->cbData->currentText(), "1122");
    d->cmdOk->click();
    EXPECT_EQ(nextLine(), frameOf("W04041" + SecondSerial.toLatin1() + "11220000", false));
    ASSERT_TRUE(p->waitFor([&] { return p->app->views.statusLine.text() == "write success"; }));
    d->reject();
}

TEST_F(AsciiDialogs, WriteTemplatesFillTheDialogOrExplainWhatTheyLack)
{
    CIniFile &ini = p->app->iniFile;
    ini.WriteString(QStringLiteral("WriteTemplates"), QStringLiteral("1"),
                    QStringLiteral("Good,6,2,4,AABBCCDD"));
    ini.WriteString(QStringLiteral("WriteTemplates"), QStringLiteral("2"),
                    QStringLiteral("Bad,7,999,4,11"));
    auto *d = openFromMenu<frmWriteOrvik>("mnuWrite");
    ASSERT_NE(d, nullptr);
    // The datasets sit inside the dialog, where the operator sees them.
    ASSERT_TRUE(d->fraWriteTemplates->isVisible());
    ASSERT_EQ(d->lbWriteTemplates->count(), 2);
    d->applyTemplate(0);
    EXPECT_EQ(d->cbData->currentText(), "AABBCCDD");
    EXPECT_EQ(d->cbBlockRead->currentText(), "6");
    EXPECT_EQ(d->cbNumBlocks->currentText(), "2");
    EXPECT_EQ(d->cbTagType->currentData().toInt(), 4);
    d->applyTemplate(1);
    EXPECT_EQ(d->cbData->currentText(), "11");
    EXPECT_EQ(d->cbBlockRead->currentText(), "7");
    EXPECT_EQ(d->cbNumBlocks->currentText(), "2");
    ASSERT_EQ(p->boxes.size(), 1);
    EXPECT_TRUE(p->boxes[0].endsWith("lbWriteTemplates_DblClick of Formular frmWriteOrvik"))
        << p->boxes[0].toStdString();
    d->reject();
}

TEST(AsciiDialogsLf, TheLfReaderReadsItsOneBlockWithoutSerialNumbers)
{
    DeviceConfig reader = asciiReader();
    reader.deviceType = 0x2036;
    JoinRig p(reader, AsciiMode, QStringLiteral("ascii dialogs lf"), LinkKind::Pty);
    ASSERT_EQ(p.app->readerState.identity.deviceType, 0x2036);
    p.action("mnuread")->trigger();
    const auto open = openDialogs<frmReadOrvik>();
    ASSERT_EQ(open.size(), 1);
    frmReadOrvik *d = open.front();
    EXPECT_EQ(transponderui::comboTexts(d->cbBlockRead), (QStringList{"serial No", "1"}));
    EXPECT_FALSE(d->Frame1[0]->isEnabled());
    EXPECT_FALSE(d->Frame1[2]->isEnabled());
    EXPECT_FALSE(d->Frame1[4]->isVisible());
    // Another read command applies its enabling; the serial frame stays hidden.
    d->optReadCommand[1]->click();
    EXPECT_TRUE(d->Frame1[0]->isEnabled());
    EXPECT_FALSE(d->Frame1[4]->isVisible());
    d->optReadCommand[0]->click();
    d->cbBlockRead->setCurrentIndex(1);
    const qsizetype before = p.sim->recorder().entries().size();
    d->cmdOk->click();
    QByteArray line;
    ASSERT_TRUE(p.waitFor([&] {
        const auto &entries = p.sim->recorder().entries();
        for (size_t i = size_t(before); i < entries.size(); ++i)
            if (entries[i].kind == RecordEntry::Kind::Ascii &&
                entries[i].direction == RecordEntry::Direction::Received)
                line = entries[i].bytes;
        return !line.isEmpty();
    }));
    EXPECT_EQ(line, frameOf("L00", false));
}

} // namespace
