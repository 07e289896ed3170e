#pragma once

// The program as main() builds it, started against the simulator on a clock
// the test steps, with what the reachability tests look at: the bytes the
// program wrote and the reader heard, what the desktop was asked to open, the
// modal dialogs that showed and the popup menus that opened.

#include "JoinRig.h"
#include "LinkStarter.h"
#include "PlainSerialPort.h"
#include "QtsOwnDialog.h"
#include "Recorder.h"
#include "SteppingClock.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

namespace reach {

using namespace kelvosim;
using joins::JoinRig;

// Every modal dialog that shows is noted by its class and answered as an
// operator who looked at it would: an input dialog gets `inputText` and Ok,
// any other is cancelled. A file dialog that a desktop with a dialog of its
// own would replace (no window of the program then) is noted as
// "QFileDialog (the desktop's)".
class ModalAnswerer : public QObject
{
public:
    ModalAnswerer() { qApp->installEventFilter(this); }
    ~ModalAnswerer() override { qApp->removeEventFilter(this); }

    QStringList shown;
    QString inputText = QStringLiteral("reach entry");

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *dialog = qobject_cast<QDialog *>(watched);
            if (dialog && dialog->isModal()) {
                QString name = QLatin1String(dialog->metaObject()->className());
                if (auto *files = qobject_cast<QFileDialog *>(dialog);
                    files && !testsupport::isQtsOwnDialog(files))
                    name += QStringLiteral(" (the desktop's)");
                shown << name;
                const QString text = inputText;
                QTimer::singleShot(0, dialog, [dialog, text] {
                    if (auto *input = qobject_cast<QInputDialog *>(dialog)) {
                        input->setTextValue(text);
                        input->accept();
                    } else {
                        dialog->reject();
                    }
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// The first popup menu that shows (whether the program pops it up or runs
// it with exec()): its shown entries are noted, it is closed, and the entry
// named `choose` is triggered, as the operator's click would.
class MenuWatch : public QObject
{
public:
    explicit MenuWatch(QString choose = QString())
        : m_choose(std::move(choose))
    {
        qApp->installEventFilter(this);
    }
    ~MenuWatch() override { qApp->removeEventFilter(this); }

    bool done = false;
    QString menuName;
    // The shown entries in their order, separators left out.
    QStringList entries;
    bool found = false;
    bool enabled = false;
    bool checked = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *menu = qobject_cast<QMenu *>(watched);
        if (!menu || event->type() != QEvent::Show || m_menu)
            return QObject::eventFilter(watched, event);
        m_menu = menu;
        menuName = menu->objectName();
        QTimer::singleShot(0, menu, [this, menu] {
            QAction *chosen = nullptr;
            for (QAction *a : menu->actions()) {
                if (a->isSeparator() || !a->isVisible())
                    continue;
                entries << a->text();
                if (!m_choose.isEmpty() && a->text() == m_choose)
                    chosen = a;
            }
            found = chosen != nullptr;
            enabled = chosen && chosen->isEnabled();
            checked = chosen && chosen->isChecked();
            menu->hide();
            done = true;
            if (chosen && chosen->isEnabled())
                chosen->trigger();
        });
        return QObject::eventFilter(watched, event);
    }

private:
    QString m_choose;
    QPointer<QMenu> m_menu;
};

// The started program; waits run on the stepping clock, which moves on over
// a quiet wait only once the reader heard every byte the program wrote.
class ReachRig
{
public:
    ReachRig(const DeviceConfig &reader, const QString &iniText, const QString &scratch,
             LinkKind kind = LinkKind::TcpServer)
        : rig(reader, iniText, scratch, kind, &clock)
    {
        QObject::connect(&rig.app->connection.dc(), &KelvoComm::BytesSent, &m_context,
                         [this](const QByteArray &b) { m_written += b.size(); });
        QObject::connect(&rig.app->connection.cp(), &PlainSerialPort::bytesWritten, &m_context,
                         [this](const QByteArray &b) { m_written += b.size(); });
        QObject::connect(&rig.app->connection.dc(), &KelvoComm::transportBytesReceived, &m_context,
                         [this](const QByteArray &b) { m_read += b.size(); });
        QObject::connect(&rig.app->connection.cp(), &PlainSerialPort::bytesReceived, &m_context,
                         [this](const QByteArray &b) { m_read += b.size(); });
        QObject::connect(&rig.sim->recorder(), &Recorder::recorded, &m_context,
                         [this](const RecordEntry &e) {
                             if (e.direction == RecordEntry::Direction::Sent)
                                 m_simSent += e.bytes.size();
                             else if (e.kind == RecordEntry::Kind::Bytes)
                                 m_simHeard += e.bytes.size();
                         });
        m_heardBefore = heardBytes();
        clock.settled = [this] { return settled(); };
        clock.settledBothWays = true;
        // The desktop opens nothing: what it was asked to open is noted.
        rig.app->linkStarter = LinkStarter(
            [this](const QString &text, const QString &, int) {
                rig.boxes << text;
                return rig.boxAnswer;
            },
            [this](const QUrl &url) {
                opened << url;
                return true;
            });
    }
    ~ReachRig()
    {
        clock.settled = {};
        releaseModifiers();
    }

    // The application's idea of the held modifier keys follows the last
    // input event: a click with Shift and Ctrl leaves them "held" for a
    // window that asks the application. A key release without modifiers
    // lets them go, as the operator's hand does.
    void releaseModifiers() { QTest::keyRelease(rig.window, Qt::Key_Shift, Qt::NoModifier); }

    qsizetype heardBytes() const { return rig.sim->recorder().receivedBytes().size(); }
    // Nothing is on its way once the events there have run: the reader
    // heard every byte the program wrote, the program read every byte the
    // reader sent (both on this thread's event loop), and no delayed answer
    // of the reader falls due within a quiet tick. (The start-up exchange
    // was answered before the counts began.)
    bool settled() const
    {
        return m_simHeard == m_written && m_read == m_simSent &&
               !rig.sim->clock().actionDueBefore(std::chrono::steady_clock::now() +
                                                 std::chrono::milliseconds(kQuietTickMs));
    }
    static constexpr int kQuietTickMs = 5;
    // The bytes the program wrote while `action` ran, its own waits
    // included: what a timer writes afterwards is not the action's.
    qsizetype writtenWhile(const std::function<void()> &action)
    {
        const qsizetype before = m_written;
        action();
        return m_written - before;
    }

    // Events run until the condition holds (see ProgramRig::waitFor).
    bool waitFor(const std::function<bool()> &condition, int ms = ProgramRig::WaitMs)
    {
        return testsupport::DeliveredWait::until(condition, ms);
    }
    // Events run until every byte written has been heard and nothing more
    // happens (see settled()).
    void settle()
    {
        waitFor([this] { return settled(); });
        waitUntil([] { return false; }, 100, nullptr, &clock);
    }

    // Opens a popup with `open` and chooses `entry` in it (none: only looks).
    std::unique_ptr<MenuWatch> choose(const std::function<void()> &open,
                                      const QString &entry = QString())
    {
        auto watch = std::make_unique<MenuWatch>(entry);
        releaseModifiers();
        open();
        waitFor([&] { return watch->done; });
        return watch;
    }

    QAction *action(const char *name) const { return rig.action(name); }

    // Declared first: the program's waits read it while it is built.
    SteppingClock clock{1};
    JoinRig rig;
    QList<QUrl> opened;
    ModalAnswerer modals;

private:
    QObject m_context;
    qsizetype m_written = 0;
    qsizetype m_heardBefore = 0;
    // Since the rig was made: what the program read, what the reader heard
    // and sent.
    qsizetype m_read = 0;
    qsizetype m_simHeard = 0;
    qsizetype m_simSent = 0;
};

} // namespace reach
