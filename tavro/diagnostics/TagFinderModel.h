#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>

// The tag finder without its window: the sweep steps, the state machine
// that narrows or widens the reader's power sweep, the bus messages it
// sends and the tone of a read.
class TagFinderModel
{
public:
    struct Step
    {
        quint8 minPower = 0;
        quint8 powerInc = 0;
        quint8 maxPower = 0;
        qint32 maxTxTime = 0;
        qint32 maxReadTime = 0;
    };

    // Full power, dBm.
    static constexpr quint8 FullPower = 27;
    static constexpr int CmdConfig = 9;
    static constexpr int CmdTrigger = 133;
    static constexpr quint8 TriggerByte = 0xFF;
    static constexpr double ConfigReplySeconds = 2.0;
    static constexpr double TriggerReplySeconds = 1.0;
    // "invalid data": the one error the selection messages accept.
    static constexpr quint8 InvalidData = 40;
    static constexpr int LogLimit = 2000;
    static constexpr int LogDrop = 500;
    static constexpr int ToneMs = 50;

    enum State { SearchFull = 1, RunStep1 = 2, RunStep2 = 3, RunStep3 = 4 };

    static std::array<Step, 3> defaultSteps();

    // One bus message of the finder (bus command and data).
    struct Message
    {
        int cmd = CmdConfig;
        QByteArray data;
    };
    // The messages that switch to full power, and to step n (1 to 3).
    static QList<Message> fullPowerMessages();
    static QList<Message> stepMessages(const Step &step);
    // The tag to search: the selection and its option.
    static Message selectionMessage(const QByteArray &serial, int hexDigits);
    static Message selectionOptionMessage();

    // The tone: the key for a power (0.1 dBm) and the frequency of a key.
    static int toneKey(int powerTenths);
    static int keyFrequency(int key);
    static int noteFrequency(int note, int octave);

    // What a "POWER OFF" asks of the window.
    struct Reaction
    {
        bool ignored = false;
        // 0: stay; -1: switch to full power; 1..3: switch to that step.
        int switchTo = 0;
        bool tagRead = false;
        // The bar's height as a fraction of the reference: 1 at 5 dBm, 0 at
        // 30 dBm, above 1 closer than 5 dBm (the bar stands full).
        double barFraction = 0;
        // Beyond 30 dBm no height is left to show: the bar turns red for good.
        bool barRed = false;
    };
    // The sweep ended at `power` (0.1 dBm). The caller switches as told
    // (which sets the state).
    Reaction powerOff(int power) const;

    int state() const { return m_state; }
    void setState(int state) { m_state = state; }
    int stepCount() const { return m_stepCount; }
    void setStepCount(int count) { m_stepCount = qBound(1, count, 3); }
    std::array<Step, 3> steps = defaultSteps();
    bool tagRead = false;
    bool triggerSent = false;

private:
    int m_state = SearchFull;
    int m_stepCount = 2;
};
