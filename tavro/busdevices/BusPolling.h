#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>

class CIniFile;
class CommandSender;

// Cyclic polling of up to 16 bus devices: each slot holds an address and a
// check mark; while polling is on, the poll timer sends command 11 to the
// next checked slot, round robin, starting after the slot polled last. With
// [Kelvo] "PollImmidiateOnReply" every received message polls the next slot
// at once and restarts the timer (ReTrigger), so the timer only paces polls
// when a reply is missing.
//
// The state outlives the bus window (the application owns one object); the
// window shows the slots and forwards the operator's clicks. Slots and
// interval persist in [Kelvo].
class BusPolling : public QObject
{
    Q_OBJECT
public:
    static constexpr int SlotCount = 16;
    static constexpr int DefaultPollCycleMs = 500;
    static constexpr int LampMs = 50;
    static constexpr int LastSlotDefaultAddress = 0x31;

    explicit BusPolling(CommandSender &sender, QObject *parent = nullptr);

    // Slots are numbered 1 to 16. The selected address of a slot's list
    // (cbReader) and its check box (chkReader); each change runs the
    // design's click handling, so pollAddresses follows.
    int slotAddress(int slot) const;
    void selectSlotAddress(int slot, int address);
    bool slotChecked(int slot) const;
    void setSlotChecked(int slot, bool checked);
    // The address polled for a slot: its address when checked, else 0.
    int pollAddresses(int slot) const;
    // The slot polled last (0 before the first poll).
    int pollIndex() const { return m_pollIndex; }
    // The slot carrying the "polled last" mark, 0 for none.
    int markedSlot() const { return m_marked; }

    int countCheckedSlots() const;
    bool selectAllEnabled() const { return countCheckedSlots() < SlotCount; }
    bool unselectAllEnabled() const { return countCheckedSlots() > 0; }
    void setAllSlots(bool checked);
    // "Select from Detection List": all slots unchecked, then slot r takes
    // row r's address and is checked (rows past the sixteenth are ignored;
    // an address no slot list holds leaves that slot unchecked).
    void takeDetectionList(const QStringList &addressTexts);
    // A detection row dropped on a slot.
    void dropOnSlot(int slot, const QString &addressText);

    // The "&Polling" button.
    bool pollingActive() const { return m_pollingActive; }
    void setPolling(bool on);
    // True only while one timer-driven poll is being sent.
    bool pollInProgress() const;

    // The poll timer's tick, the next poll and the retrigger.
    void tick();
    void txPollingKelvo();
    int nextPollAddress();
    void ReTrigger();
    // Cuts polling off as the start of a scan or the closing of the window
    // does: the button's value goes to 0, the timer stops and the marks go.
    void stopPolling();

    // The interval box: the number at the start of the text, in ms.
    void applyPollCycle(const QString &text);
    QString pollCycleText() const { return m_pollCycleText; }
    int pollCycleMs() const { return m_timerPolling.interval(); }
    QTimer &timerPolling() { return m_timerPolling; }

    void loadPollSlots(const CIniFile &ini);
    void loadPollCycle(const CIniFile &ini);
    void savePollSlots(CIniFile &ini) const;
    void savePollCycle(CIniFile &ini) const;

    // The number at the start of a text (blanks first are skipped), or -1
    // without one.
    static int leadingNumber(const QString &text);

signals:
    // The "polled last" mark moved on or off a slot.
    void slotMarked(int slot, bool on);
    // A slot's address or check mark changed.
    void slotChanged(int slot);
    void pollingChanged(bool on);
    // The lamp of the "&Polling" button: yellow for 50 ms after a poll.
    void lampChanged(bool yellow);

private:
    void markPollSlot(int slot, bool on);
    void unmarkAllPollSlots();
    bool validSlot(int slot) const { return slot >= 1 && slot <= SlotCount; }

    CommandSender &m_sender;
    std::array<int, SlotCount + 1> m_slotAddress{};
    std::array<bool, SlotCount + 1> m_slotChecked{};
    std::array<int, SlotCount + 1> m_pollAddresses{};
    int m_pollIndex = 0;
    int m_marked = 0;
    bool m_pollingActive = false;
    QString m_pollCycleText;
    QTimer m_timerPolling;
    QTimer m_timerLed;
};
