/*
 * Polls the checked slots of a table in turn and keeps that table in the settings. A timer tick,
 * or a retrigger between ticks, looks for the next slot with a nonzero poll address, sends one
 * poll there, moves the mark and lights the lamp. The poll addresses are derived from each slot's
 * address and check mark, so changes go through selectSlotAddress and setSlotChecked, which keep
 * the three arrays in step. Index 0 of the arrays is unused because slots count from 1.
 */
#include "BusPolling.h"

#include "CIniFile.h"
#include "CommandSender.h"
#include "ReaderState.h"
#include "modPolling.h"

namespace {
const QString kSection = QStringLiteral("Kelvo");
const QString kPollCycle = QStringLiteral("PollCycle");

QString slotKey(const char *prefix, int slot)
{
    return QLatin1String(prefix) + QString::number(slot);
}
} // namespace

BusPolling::BusPolling(CommandSender &sender, QObject *parent)
    : QObject(parent)
    , m_sender(sender)
{
    // The lists' selections when the bus window loads: 21 .. 2F, then 31.
    for (int n = 1; n < SlotCount; ++n)
        m_slotAddress[n] = 0x20 + n;
    // The formula above would give slot 16 the address 0x30, which the lists leave out, so it has
    // a default of its own.
    m_slotAddress[SlotCount] = LastSlotDefaultAddress;
    m_timerPolling.setInterval(DefaultPollCycleMs);
    m_pollCycleText = QString::number(DefaultPollCycleMs);
    connect(&m_timerPolling, &QTimer::timeout, this, &BusPolling::tick);
    m_timerLed.setSingleShot(true);
    m_timerLed.setInterval(LampMs);
    connect(&m_timerLed, &QTimer::timeout, this, [this] { emit lampChanged(false); });
}

int BusPolling::slotAddress(int slot) const
{
    return validSlot(slot) ? m_slotAddress[slot] : 0;
}

bool BusPolling::slotChecked(int slot) const
{
    return validSlot(slot) && m_slotChecked[slot];
}

int BusPolling::pollAddresses(int slot) const
{
    return validSlot(slot) ? m_pollAddresses[slot] : 0;
}

void BusPolling::selectSlotAddress(int slot, int address)
{
    if (!validSlot(slot) || !modPolling::isListedAddress(address))
        return;
    m_slotAddress[slot] = address;
    // An unchecked slot remembers the new address but keeps 0 here, so the round robin still skips
    // it.
    m_pollAddresses[slot] = m_slotChecked[slot] ? address : 0;
    emit slotChanged(slot);
}

void BusPolling::setSlotChecked(int slot, bool checked)
{
    if (!validSlot(slot))
        return;
    m_slotChecked[slot] = checked;
    if (checked) {
        m_pollAddresses[slot] = m_slotAddress[slot];
    } else {
        m_pollAddresses[slot] = 0;
        // A slot that is no longer polled must not keep the "polled last" mark.
        markPollSlot(slot, false);
    }
    emit slotChanged(slot);
}

int BusPolling::countCheckedSlots() const
{
    int c = 0;
    for (int n = 1; n <= SlotCount; ++n)
        c += m_slotChecked[n] ? 1 : 0;
    return c;
}

void BusPolling::setAllSlots(bool checked)
{
    for (int n = 1; n <= SlotCount; ++n)
        setSlotChecked(n, checked);
}

void BusPolling::takeDetectionList(const QStringList &addressTexts)
{
    // Clears the old choice first, so slots beyond the end of a short list stay unchecked. With
    // three rows, slots 1 to 3 are filled and 4 to 16 are left off.
    setAllSlots(false);
    for (int r = 0; r < addressTexts.size() && r < SlotCount; ++r)
        dropOnSlot(r + 1, addressTexts.at(r));
}

void BusPolling::dropOnSlot(int slot, const QString &addressText)
{
    bool ok = false;
    const int address = addressText.toInt(&ok, 16);
    // A routed reply can name an address the lists do not hold (low four
    // bits 0): the slot is left as it is.
    if (!ok || !modPolling::isListedAddress(address))
        return;
    // Address before check mark, so that checking does not put the slot's old address into the
    // poll table for a moment.
    selectSlotAddress(slot, address);
    setSlotChecked(slot, true);
}

void BusPolling::setPolling(bool on)
{
    // Must be set before tick(), which otherwise takes its switched-off branch. Switching off only
    // clears the flag: the next tick then removes the marks and stops the timer.
    m_pollingActive = on;
    emit pollingChanged(on);
    if (on) {
        // The first poll goes out at once, before the first tick.
        tick();
        m_timerPolling.start();
    }
}

bool BusPolling::pollInProgress() const
{
    return m_sender.state().pollingSend;
}

void BusPolling::stopPolling()
{
    // Listeners hear of the change only if polling was on; the timer and the marks are cleared
    // either way, without waiting for another tick.
    if (m_pollingActive) {
        m_pollingActive = false;
        emit pollingChanged(false);
    }
    m_timerPolling.stop();
    unmarkAllPollSlots();
}

void BusPolling::tick()
{
    if (m_pollingActive) {
        ReaderState &state = m_sender.state();
        // Raised only around the send, so that pollInProgress can tell a poll from other traffic
        // on the same sender.
        state.pollingSend = true;
        txPollingKelvo();
        state.pollingSend = false;
    } else {
        unmarkAllPollSlots();
        m_timerPolling.stop();
    }
}

void BusPolling::txPollingKelvo()
{
    const int address = nextPollAddress();
    if (address == 0)
        return;
    modPolling::pollAddress(m_sender, address);
    emit lampChanged(true);
    // Starting a running timer restarts it, so with polls less than 50 ms apart the lamp stays lit
    // until 50 ms after the last one.
    m_timerLed.start();
}

int BusPolling::nextPollAddress()
{
    if (!validSlot(m_pollIndex))
        m_pollIndex = 1;
    markPollSlot(m_pollIndex, false);
    int i = m_pollIndex;
    // Searches from the slot after the last polled one and wraps from 16 to 1. With slots 3 and 7
    // checked and 3 polled last, it passes 4, 5 and 6 and returns the address of 7; the next call
    // passes 8 to 16, 1 and 2 and returns to 3.
    for (;;) {
        i = i + 1 > SlotCount ? 1 : i + 1;
        if (m_pollAddresses[i] != 0) {
            m_pollIndex = i;
            markPollSlot(i, true);
            return m_pollAddresses[i];
        }
        // Tested after the address, so a single checked slot is found again after a full round.
        // Coming back here without a hit means that no slot is checked.
        if (i == m_pollIndex)
            return 0;
    }
}

void BusPolling::ReTrigger()
{
    // With polling off this sends nothing; it clears the marks and stops the timer.
    tick();
    // The full interval counts from this poll.
    if (m_pollingActive) {
        m_timerPolling.stop();
        m_timerPolling.start();
    }
}

void BusPolling::markPollSlot(int slot, bool on)
{
    if (!validSlot(slot))
        return;
    // Switching off a slot that does not hold the mark leaves m_marked alone, yet the signal still
    // goes out, so a window can clear all its marks.
    if (on)
        m_marked = slot;
    else if (m_marked == slot)
        m_marked = 0;
    emit slotMarked(slot, on);
}

void BusPolling::unmarkAllPollSlots()
{
    for (int n = 1; n <= SlotCount; ++n)
        markPollSlot(n, false);
}

int BusPolling::leadingNumber(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype end = 0;
    // At most nine digits are taken, so the value fits an int: "250 ms" gives 250, and
    // "1234567890" gives 123456789.
    while (end < t.size() && t.at(end).isDigit() && end < 9)
        ++end;
    if (end == 0)
        return -1;
    return t.left(end).toInt();
}

void BusPolling::applyPollCycle(const QString &text)
{
    // The text is kept as typed, even when it holds no usable number; savePollCycle sorts that out
    // when storing.
    m_pollCycleText = text;
    const int ms = leadingNumber(text);
    // A text without a number (or 0) keeps the interval in force: a zero
    // interval would poll as fast as the loop runs.
    if (ms <= 0)
        return;
    // A new cycle must not start polling by itself, so the timer is started again only if it was
    // running.
    const bool running = m_timerPolling.isActive();
    m_timerPolling.stop();
    m_timerPolling.setInterval(ms);
    if (running)
        m_timerPolling.start();
}

void BusPolling::loadPollSlots(const CIniFile &ini)
{
    for (int n = 1; n <= SlotCount; ++n) {
        const QString text = ini.GetString(kSection, slotKey("pAddress", n), QString());
        if (!text.isEmpty()) {
            bool ok = false;
            const int address = text.toInt(&ok, 16);
            if (ok)
                selectSlotAddress(n, address);
        }
        // Runs after the address is set, so a checked slot polls the loaded address. A missing or
        // bad address text leaves the slot's present address, and the check mark is still applied.
        setSlotChecked(n, ini.GetNumber(kSection, slotKey("pReader", n), 0) != 0);
    }
}

void BusPolling::loadPollCycle(const CIniFile &ini)
{
    applyPollCycle(ini.GetString(kSection, kPollCycle, QString::number(DefaultPollCycleMs)));
}

void BusPolling::savePollSlots(CIniFile &ini) const
{
    // One write for the whole table: the bus window stores it as the
    // program closes.
    CIniFile::KeyChanges keys;
    for (int n = 1; n <= SlotCount; ++n) {
        keys.emplace_back(slotKey("pAddress", n), modPolling::addressText(m_slotAddress[n]));
        // An unchecked slot gets no value instead of "0"; loadPollSlots falls back to 0 for an
        // absent key.
        keys.emplace_back(slotKey("pReader", n), m_slotChecked[n]
                                                     ? std::optional<QString>(QStringLiteral("1"))
                                                     : std::nullopt);
    }
    ini.WriteKeys(kSection, keys);
}

void BusPolling::savePollCycle(CIniFile &ini) const
{
    // Stores a plain number: "250 ms" becomes "250", and a text without a positive number is
    // replaced by the interval in force.
    const int ms = leadingNumber(m_pollCycleText);
    ini.WriteString(kSection, kPollCycle, QString::number(ms > 0 ? ms : m_timerPolling.interval()));
}
