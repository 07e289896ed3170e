#pragma once

// The whole program against one simulated reader, with what the transponder
// dialogs' tests need: the frames the reader received, the menu items, and
// the dialogs they open (modeless or modal).

#include "KelvoComm.h"
#include "MainCommands.h"
#include "MainMenuBar.h"
#include "ProgramRig.h"
#include "RecordEntry.h"
#include "Recorder.h"
#include "ShowHideLog.h"
#include "SteppingClock.h"
#include "frmMessage.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

class DialogRig : public ProgramRig
{
public:
    DialogRig(const kelvosim::DeviceConfig &device, const QString &iniText = QString(),
              const QString &scratch = QStringLiteral("transponder"),
              const WaitClock *clock = nullptr)
        : ProgramRig(device, kelvosim::LinkKind::TcpServer, iniText, scratch, clock)
    {
        start();
        EXPECT_TRUE(waitFor([&] {
            return app->readerState.identity.deviceType == device.deviceType;
        })) << boxes.join('\n').toStdString();
        mark();
    }

    // Frames received from here on count.
    void mark()
    {
        m_seen = sim->recorder().frames(kelvosim::RecordEntry::Direction::Received).size();
    }

    // "command: data" of the frames received since the mark.
    QStringList received() const
    {
        QStringList out;
        const auto frames = sim->recorder().frames(kelvosim::RecordEntry::Direction::Received);
        for (size_t i = m_seen; i < frames.size(); ++i) {
            const QByteArray f = frames[i].frame;
            if (f.size() < 7)
                continue;
            out << QStringLiteral("%1: %2")
                       .arg(quint8(f[3]))
                       .arg(QString::fromLatin1(f.mid(4, f.size() - 7).toHex(' ')));
        }
        return out;
    }

    QAction *action(const char *name) const
    {
        return window->commands().menus().action(QLatin1String(name));
    }

    template <class Dialog>
    Dialog *openDialog(const char *item)
    {
        QAction *a = action(item);
        EXPECT_TRUE(a && a->isEnabled()) << item;
        if (!a)
            return nullptr;
        a->trigger();
        Dialog *found = nullptr;
        waitFor([&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<Dialog *>(w); d && d->isVisible())
                    found = d;
            return found != nullptr;
        });
        return found;
    }

    // Runs the menu item of a modal dialog; `drive` works the dialog while
    // it waits in its own loop.
    template <class Dialog>
    void runModal(const char *item, const std::function<void(Dialog *)> &drive)
    {
        bool driven = false;
        WhenAnyShown<Dialog> driver([&](Dialog *d) {
            EXPECT_TRUE(d->isModal());
            driven = true;
            drive(d);
            if (d->isVisible())
                d->reject();
        });
        QAction *a = action(item);
        ASSERT_TRUE(a && a->isEnabled()) << item;
        a->trigger();
        EXPECT_TRUE(driven);
    }

private:
    size_t m_seen = 0;
};

// The clock of a SteppedDialogRig, built before the program, which reads it
// from its start on.
struct DialogRigClock
{
    SteppingClock clock{1};
};

// A DialogRig whose program waits on a stepping clock that passes idle time
// only once the reader heard every frame and the program took in every
// answer: a reply window then ends on the answer or on real silence, however
// loaded the machine is, and a silent reader costs no real seconds.
class SteppedDialogRig : private DialogRigClock, public DialogRig
{
public:
    using DialogRigClock::clock;

    explicit SteppedDialogRig(const kelvosim::DeviceConfig &device,
                              const QString &iniText = QString(),
                              const QString &scratch = QStringLiteral("transponder"))
        : DialogRig(device, iniText, scratch, &clock)
    {
        QObject::connect(&app->connection.dc(), &KelvoComm::BytesSent, &context,
                         [this](const QByteArray &) { ++written; });
        heardBefore = frames(kelvosim::RecordEntry::Direction::Received);
        answersBefore = frames(kelvosim::RecordEntry::Direction::Sent);
        takenBefore = app->readerState.replyActivity.messageCount;
        clock.settled = [this] {
            return frames(kelvosim::RecordEntry::Direction::Received) - heardBefore == written &&
                   frames(kelvosim::RecordEntry::Direction::Sent) - answersBefore ==
                       app->readerState.replyActivity.messageCount - takenBefore;
        };
    }
    ~SteppedDialogRig() { clock.settled = {}; }

    quint64 frames(kelvosim::RecordEntry::Direction d) const
    {
        return sim->recorder().frames(d).size();
    }

    // Dies with the rig: the context of what a test connects or schedules.
    QObject context;
    quint64 written = 0;
    quint64 heardBefore = 0;
    quint64 answersBefore = 0;
    quint64 takenBefore = 0;
};

inline QString hexList(const QString &compact)
{
    return QString::fromLatin1(QByteArray::fromHex(compact.toLatin1()).toHex(' '));
}

// Notes the text of every reader message window that opens (they are modal)
// and closes it.
class ReaderMessages
{
public:
    QStringList shown;

private:
    WhenAnyShown<frmMessage> m_closer{[this](frmMessage *m) {
        shown << m->windowTitle() + " | " + m->message();
        m->accept();
    }};
};

// The readers most transponder dialog tests run against: the long-range HF
// reader with an ICODE and an SLI transponder, and the desktop programmer
// with a Mifare card.
namespace tagdialogfixtures {

inline constexpr quint16 HfReader = 0x2026;
inline constexpr quint16 DesktopProgrammer = 0x2025;
inline const QString IcodeSerial = QStringLiteral("1122334455667788");
inline const QString SliSerial = QStringLiteral("E00401020304AA");
inline const QString MifareSerial = QStringLiteral("A1B2C3D4");

inline kelvosim::DeviceConfig hfReader()
{
    kelvosim::DeviceConfig d;
    d.name = QStringLiteral("reader");
    d.address = 0x3F;
    d.deviceType = HfReader;
    kelvosim::TagConfig icode;
    icode.name = QStringLiteral("icode");
    icode.type = 1;
    icode.uid = QByteArray::fromHex(IcodeSerial.toLatin1());
    icode.blockSize = 4;
    icode.blockCount = 16;
    icode.memory = QByteArray(16 * 4, '\0');
    icode.memory.replace(16, 4, QByteArray::fromHex("A1B2C3D4"));
    d.tags.push_back(icode);
    kelvosim::TagConfig sli;
    sli.name = QStringLiteral("sli");
    sli.type = 4;
    sli.uid = QByteArray::fromHex("00E00401020304AA");
    sli.blockSize = 4;
    sli.blockCount = 28;
    d.tags.push_back(sli);
    return d;
}

inline kelvosim::DeviceConfig desktopProgrammer()
{
    kelvosim::DeviceConfig d;
    d.name = QStringLiteral("puck");
    d.address = 0x3F;
    d.deviceType = DesktopProgrammer;
    kelvosim::TagConfig card;
    card.name = QStringLiteral("card");
    card.type = kelvosim::tagtype::Mifare;
    card.uid = QByteArray::fromHex(MifareSerial.toLatin1());
    card.blockSize = 16;
    card.blockCount = 64;
    card.memory = QByteArray(64 * 16, '\0');
    d.tags.push_back(card);
    return d;
}

} // namespace tagdialogfixtures
