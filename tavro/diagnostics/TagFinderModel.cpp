/*
 * Builds the reader messages of a tag search, decides after each sweep which power range comes
 * next, and turns power into a tone. powerOff() only reports the wanted switch; the caller sends
 * fullPowerMessages() or stepMessages() and sets the state. The three steps overlap at their edges
 * and lead from high to low power.
 */
#include "TagFinderModel.h"

#include <cmath>

namespace {

// One octave in Hz, indexed by note - 1; noteFrequency() derives the other octaves from it.
constexpr int NoteHz[12] = {261, 277, 293, 311, 329, 349, 369, 391, 415, 440, 466, 493};

TagFinderModel::Message config(std::initializer_list<int> bytes)
{
    TagFinderModel::Message m;
    for (int b : bytes)
        m.data.append(char(b));
    return m;
}

// Halves to the even neighbour.
int roundEven(double v)
{
    // nearbyint follows the current rounding mode, which by default takes 4.5 to 4 and 5.5 to 6.
    return int(std::nearbyint(v));
}

} // namespace

std::array<TagFinderModel::Step, 3> TagFinderModel::defaultSteps()
{
    return {{{20, 2, 27, 200, 4000}, {10, 2, 20, 200, 4000}, {5, 2, 10, 200, 4000}}};
}

QList<TagFinderModel::Message> TagFinderModel::fullPowerMessages()
{
    return {config({0x8A, 0x16, 0x04}), config({0x8A, 0x1C, 0x03, 0x01, FullPower})};
}

QList<TagFinderModel::Message> TagFinderModel::stepMessages(const Step &s)
{
    // Times travel as 16 bits, low byte first: 4000 is 0x0FA0 and goes out as A0 0F.
    const int tx = s.maxTxTime & 0xFFFF;
    const int read = s.maxReadTime & 0xFFFF;
    return {config({0x8A, 0x1C, 0x10, 0x01, s.minPower}),
            config({0x8A, 0x1C, 0x11, 0x01, s.powerInc}),
            config({0x8A, 0x1C, 0x12, 0x01, s.maxPower}),
            config({0x8A, 0x1C, 0x05, 0x02, tx & 0xFF, tx >> 8}),
            // The read time goes to area 0x80, as the reader expects it.
            config({0x80, 0x1C, 0x03, 0x02, read & 0xFF, read >> 8}), config({0x8A, 0x12, 0x04})};
}

TagFinderModel::Message TagFinderModel::selectionMessage(const QByteArray &serial, int hexDigits)
{
    const int maskBits = 4 * hexDigits;
    // The length byte counts what follows it: eight fixed bytes plus the serial. 24 hex digits
    // give 96 mask bits, sent as 60 00.
    Message m = config({0x99, 0x1C, 0x00, int(serial.size() + 8), maskBits & 0xFF,
                        (maskBits >> 8) & 0xFF, 0x04, 0x00, 0x01, 0x20, 0x00, 0x01});
    m.data.append(serial);
    return m;
}

TagFinderModel::Message TagFinderModel::selectionOptionMessage()
{
    return config({0xA0, 0x1C, 0x0A, 0x04, 0x00, 0x06, 0x01, 0x00});
}

int TagFinderModel::toneKey(int powerTenths)
{
    const int d = roundEven(double(powerTenths) / 10.0);
    // Lower power gives a higher key: 50 (5 dBm) gives 62, 270 gives 18, and from 31 dBm on it
    // stays at 10.
    return qBound(10, 72 - 2 * d, 72);
}

int TagFinderModel::keyFrequency(int key)
{
    int note = 0;
    int octave = 0;
    // Notes run from 1 to 12, so a multiple of 12 is the last note of the octave before: key 72 is
    // note 12 of octave 5, 493 * 4 = 1972 Hz.
    if (key % 12 == 0) {
        note = 12;
        octave = key / 12 - 1;
    } else {
        note = key % 12;
        octave = key / 12;
    }
    return noteFrequency(note, octave);
}

int TagFinderModel::noteFrequency(int note, int octave)
{
    if (note < 1 || note > 12)
        return 0;
    const int base = NoteHz[note - 1];
    switch (octave) {
    case 0:
        return roundEven(base / 8.0);
    case 1:
        return roundEven(base / 4.0);
    case 2:
        return roundEven(base / 2.0);
    case 4:
        return base * 2;
    case 5:
        return base * 4;
    default:
        return base;
    }
}

TagFinderModel::Reaction TagFinderModel::powerOff(int power) const
{
    Reaction r;
    if (power < 0) {
        r.ignored = true;
        return r;
    }
    r.tagRead = tagRead;
    // 50 gives 1, 175 gives 0.5 and 300 gives 0.
    r.barFraction = 1.0 - double(power - 50) / 250.0;
    r.barRed = r.barFraction < 0;
    const double dbm = double(power) / 10.0;
    if (tagRead) {
        switch (m_state) {
        case SearchFull:
            r.switchTo = 1;
            break;
        case RunStep1:
            // Narrow only when the sweep ended within half an increment of the step's minimum: by
            // default below 20 + 1 = 21 dBm.
            if (m_stepCount >= 2 && dbm < steps[0].minPower + steps[0].powerInc / 2.0)
                r.switchTo = 2;
            break;
        case RunStep2:
            if (m_stepCount >= 3 && dbm < steps[1].minPower + steps[1].powerInc / 2.0)
                r.switchTo = 3;
            break;
        default:
            break;
        }
    } else {
        // Without a read the range widens again, from step 3 to 2, 2 to 1, and 1 to full power; a
        // step count of 1 sends step 3 straight to full power.
        switch (m_state) {
        case RunStep1:
            r.switchTo = -1;
            break;
        case RunStep2:
            r.switchTo = 1;
            break;
        case RunStep3:
            r.switchTo = m_stepCount < 2 ? -1 : 2;
            break;
        default:
            break;
        }
    }
    return r;
}
