// The reader configuration end to end: the application, its main window and
// the reader settings window against the simulated long-range HF reader, in
// bus mode over TCP and in ASCII mode over a pseudo-terminal. GET fills the
// window, SET writes the register into the reader, the acknowledgement shows.

#include "MDIForm1.h"
#include "MainConnectionStart.h"
#include "ProgramRig.h"
#include "ReaderConfiguration.h"
#include "ScopedEnv.h"
#include "Simulator.h"
#include "StartSequence.h"
#include "TavroApp.h"
#include "TestSupport.h"
#include "WaitUntil.h"
#include "frmReaderSettings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <memory>

namespace {

using namespace kelvosim;

// The long-range HF reader (0x2026), started.
class ConfigRig : public ProgramRig
{
public:
    explicit ConfigRig(LinkKind kind, const QString &iniText = QString())
        : ProgramRig(reader(), kind, iniText, QStringLiteral("readerconfig"))
    {
        // Starting here means a test gets a rig that has already tried to start; each test checks
        // `started` before it goes on.
        start();
    }

    // Static because the constructor calls it to build the argument for the base class, before
    // this object's own part exists.
    static DeviceConfig reader()
    {
        DeviceConfig d;
        d.name = QStringLiteral("reader");
        d.address = 0x3F;
        d.deviceType = 0x2026;
        return d;
    }

    // Gives null when the current view is not a frmReaderSettings, so callers assert on the result
    // before using it.
    frmReaderSettings *settingsWindow() const
    {
        return dynamic_cast<frmReaderSettings *>(app->readerConfiguration.view());
    }
};

// GET, an edit in the window, SET, and what the reader then holds.
void getEditSet(ConfigRig &p, const std::function<bool()> &setSeen)
{
    // An ASSERT in this helper leaves only the helper: the calling test runs on after a failure
    // here.
    ASSERT_TRUE(p.waitFor([&] { return p.app->readerState.identity.deviceType == 0x2026; }))
        << p.boxes.join('\n').toStdString();
    frmReaderSettings *w = p.settingsWindow();
    ASSERT_NE(w, nullptr);
    // A copy of the simulated reader's register is edited and stored back before GET. It stays as
    // the baseline for the comparison after SET. Bytes 6 and 7 hold the time high byte first:
    // 0x01, 0x02 is 0x0102, shown as 258. The 20 in byte 96 shows as 5.00W.
    QByteArray block = p.sim->device(0)->hfBlock();
    block[6] = 0x01;
    block[7] = 0x02;
    block[96] = 20;
    p.sim->device(0)->hfBlock() = block;

    w->cmdRequest->click();
    ASSERT_TRUE(p.waitFor([&] { return w->isVisible(); })) << p.boxes.join('\n').toStdString();
    const ConfigurationRegister &reg = p.app->readerConfiguration.configurationRegister();
    // KeptByte is skipped because its value need not match the reader's block after a GET.
    for (int i = 0; i < 103; ++i)
        if (i != ConfigurationRegister::KeptByte) {
            EXPECT_EQ(reg.at(i), quint8(block[i])) << i;
        }
    EXPECT_EQ(w->txtTriggerZeit->text(), QStringLiteral("258"));
    EXPECT_EQ(w->cbPower->currentText(), QStringLiteral("5.00W"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("reader configuration"));

    w->txtTriggerZeit->setText(QStringLiteral("1000"));
    // QLineEdit::setText() does not emit textEdited, which stands for typing by the user, so the
    // signal is sent by hand; the title's asterisk is then checked as the mark of an unwritten
    // edit.
    emit w->txtTriggerZeit->textEdited(w->txtTriggerZeit->text());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("*reader configuration"));
    w->cmdSet->click();
    ASSERT_TRUE(p.waitFor(setSeen));
    // The command reaching the reader comes before its acknowledgement reaches the program, so the
    // status line needs a wait of its own.
    ASSERT_TRUE(p.waitFor([&] {
        return p.app->views.statusLine.text() == "configuration updated";
    })) << p.app->views.statusLine.text().toStdString();
    QByteArray expected = block;
    // 1000 is 0x03E8: 0x03 goes to byte 6 and 0xE8 to byte 7. Apart from byte 101, the rest must
    // come back as it was read.
    expected[6] = 0x03;
    expected[7] = char(0xE8);
    expected[101] = 0; // never taken from the reply
    EXPECT_EQ(p.sim->device(0)->hfBlock().toHex(), expected.toHex());
}

TEST(ReaderConfigEndToEnd, BusGetFillsTheWindowAndSetWritesAllBytes)
{
    ConfigRig p(LinkKind::TcpServer);
    ASSERT_TRUE(p.started);
    getEditSet(p, [&] {
        // Command 9 with area 2, the write operation and all 103 bytes.
        const QByteArray data =
            QByteArray("\x02\x38", 2) + p.app->readerConfiguration.configurationRegister().bytes();
        // The register is searched for within each frame, so the other bytes around it do not
        // matter. The wait calls this repeatedly, with the register as it stands at that moment.
        for (const RecordEntry &e : p.sim->recorder().frames(RecordEntry::Direction::Received))
            if (e.frame.contains(data))
                return true;
        return false;
    });
    EXPECT_TRUE(p.app->readerState.flags.configAcknowledged);
}

TEST(ReaderConfigEndToEnd, AsciiGetAndSetOverAPseudoTerminal)
{
    // With Kelvo=0 the program starts outside bus mode, which the assertion below confirms before
    // the exchange.
    ConfigRig p(LinkKind::Pty, QStringLiteral("[Options]\r\nKelvo=0\r\n"));
    ASSERT_TRUE(p.started);
    ASSERT_FALSE(p.app->readerState.busMode);
    getEditSet(p, [&] {
        // The register travels as upper-case hex text, two digits a byte, so its 103 bytes become
        // 206 characters after "C00".
        const QString command =
            QStringLiteral("C00") +
            QString::fromLatin1(
                p.app->readerConfiguration.configurationRegister().bytes().toHex().toUpper());
        return p.sim->recorder().receivedBytes().contains(command.toLatin1());
    });
}

} // namespace

TEST(ReaderConfigEndToEnd, ResetAsksFirstThenSendsTheFactoryResetAndMarksTheWindow)
{
    ConfigRig p(LinkKind::TcpServer);
    ASSERT_TRUE(p.started);
    ASSERT_TRUE(p.waitFor([&] { return p.app->readerState.identity.deviceType == 0x2026; }));
    frmReaderSettings *w = p.settingsWindow();
    ASSERT_NE(w, nullptr);
    w->cmdRequest->click();
    ASSERT_TRUE(p.waitFor([&] { return w->isVisible(); })) << p.boxes.join('\n').toStdString();
    // The title has no asterisk before the reset, so the one expected at the end can't be left
    // over from earlier.
    ASSERT_EQ(w->windowTitle(), QStringLiteral("reader configuration"));

    const QByteArray reset("\x09\x02\x3E", 3);
    // Counts over the recorder's whole list, so the final check for one frame spans all three
    // answers.
    auto resets = [&] {
        int n = 0;
        for (const RecordEntry &e : p.sim->recorder().frames(RecordEntry::Direction::Received))
            n += e.frame.contains(reset) ? 1 : 0;
        return n;
    };
    // The question, answered by each of its buttons in turn: only Yes resets.
    for (const QMessageBox::StandardButton answer :
         {QMessageBox::No, QMessageBox::Cancel, QMessageBox::Yes}) {
        SCOPED_TRACE(int(answer));
        QString asked;
        QMessageBox::StandardButton preselected = QMessageBox::NoButton;
        // Queued before the click because the modal question holds up click() until it is
        // answered; the timer fires in the dialog's own event loop. With no box showing, `asked`
        // stays empty and the check below fails.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Text and default button are read first, since the click on the answer closes the
            // box.
            asked = box->text();
            preselected = box->standardButton(box->defaultButton());
            box->button(answer)->click();
        });
        w->cmdReset->click();
        EXPECT_EQ(asked, QStringLiteral("Reset to factory settings ?"));
        EXPECT_EQ(preselected, QMessageBox::No);
    }
    ASSERT_TRUE(p.waitFor([&] { return resets() == 1; })) << resets();
    // The window keeps its values and shows them as not yet written.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("*reader configuration"));
}
