#pragma once

#include "CDevice.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QtGlobal>

// The concentrator's configuration: a handful of values, each read and
// written alone with bus command 9 and addressed by an index byte. CHob keeps
// the values, builds the request and set payloads by the concentrator's
// firmware, stores the replies, decides whether this program may change the
// configuration at all (only concentrators of the older configuration
// schemes), and keeps the values in the "HOB-Settings" body of a parameter
// file.
//
// Payloads (0x40 asks for a value, 0x38 sets one; F is the firmware):
//   index 0    scheme id      00 40         (asked only when F > 0x100)
//   index 0x80 reading time   80 40 / 80 38 low high (F > 0x118) or 80 38 v
//   index 0x81 filter time    81 40 / 81 38 low high (F > 0x104)
//   index 0x82 active readers 82 40 / 82 38 mask    (F > 0x108)
class CHob : public QObject, public CDevice
{
    Q_OBJECT

public:
    static constexpr quint8 IdxSchemeId = 0x00;
    static constexpr quint8 IdxReadingTime = 0x80;
    static constexpr quint8 IdxFilterTime = 0x81;
    static constexpr quint8 IdxActiveReaders = 0x82;
    static constexpr quint8 ModeRequest = 0x40;
    static constexpr quint8 ModeSet = 0x38;
    // Firmware limits: above them the value exists or is two bytes wide.
    static constexpr qint32 SchemeIdAbove = 0x100;
    static constexpr qint32 FilterTimeAbove = 0x104;
    static constexpr qint32 ActiveReadersAbove = 0x108;
    static constexpr qint32 WideReadingTimeAbove = 0x118;
    // Schemes from this one on are configured by the configuration program
    // only, and use 10 ms units for the reading time (250 ms before).
    static constexpr quint32 SchemeNotConfigurable = 0x20460120;
    static constexpr quint32 SchemeWithFactoryReset = 0x20460123;
    static constexpr int OldReadingTimeUnitMs = 250;
    static constexpr int TimeUnitMs = 10;
    static constexpr int ReaderCount = 4;
    static constexpr char Section[] = "HOB-Settings";

    explicit CHob(QObject *parent = nullptr);

    // CDevice
    qint32 FirmwareVersion() const override { return m_firmware; }
    // Rebuilds both payload lists.
    void setFirmwareVersion(qint32 value) override;
    qint32 DeviceType() const override { return m_deviceType; }
    void setDeviceType(qint32 value) override { m_deviceType = value; }
    qint32 loadFromDocument(const IniDocument &file) override;
    void saveToDocument(IniDocument &file, bool deleteOld) const override;

    // Values in the operator's units.
    qint32 Reading_Time() const;
    void setReading_Time(qint32 ms);
    bool enable_Reading_Time() const { return configurationEnable(); }
    qint32 Filter_Time() const;
    void setFilter_Time(qint32 ms);
    bool enable_Filter_Time() const;
    quint8 Active_Readers() const;
    void setActive_Readers(quint8 mask);
    bool enable_Active_Readers() const;
    bool activeReader(int n) const;
    void setActiveReader(int n, bool on);
    quint32 ConfigurationScheme() const { return m_scheme; }
    bool resetToFactorySettingsEnabled() const { return m_scheme >= SchemeWithFactoryReset; }
    // True with [Hob] ConfigureAlways, or for a scheme older than the
    // program-only ones (a concentrator that reported none counts as one).
    bool configurationEnable() const;
    void setConfigureAlways(bool on) { m_configureAlways = on; }

    // The payload of one row of the table; empty where its gate is closed.
    QByteArray cfgRequest_IDX_CFG_SCHEME_ID() const;
    QByteArray cfgRequest_IDX_READING_TIME() const;
    QByteArray cfgSet_IDX_READING_TIME() const;
    QByteArray cfgRequest_IDX_FILTER_TIME() const;
    QByteArray cfgSet_IDX_FILTER_TIME() const;
    QByteArray cfgRequest_IDX_ACTIVE_READERS() const;
    QByteArray cfgSet_IDX_ACTIVE_READERS() const;
    QByteArray cfgRequest(int idx) const;
    QByteArray cfgSet(int idx) const;

    // The lists in sending order: requests 0x81, 0x80, 0x82, 0 (the scheme
    // id last, so its reply closes a run); sets 0x80, 0x81, 0x82.
    void initCfgRequestStrings();
    void initCfgSetStrings();
    // The n-th string counting from 1; empty above the count.
    QByteArray cfgRequestString(int n) const;
    QByteArray cfgSetString(int n) const;
    int cfgRequestStringsCount() const { return int(m_requests.size()); }
    int cfgSetStringsCount() const { return int(m_sets.size()); }

    // Stores a reply's value bytes (the data after the index byte). A reply
    // too short for its index stores nothing; the scheme id raises
    // configurationReceived.
    void cfgReceived(int idx, const QByteArray &valueBytes);

    static bool IsEmptyArray(const QByteArray &a) { return a.isEmpty(); }

signals:
    void configurationReceived();

private:
    qint32 m_firmware = 0;
    qint32 m_deviceType = 0;
    qint16 m_readingTime = 0;   // device units
    quint16 m_filterTime = 0;   // device units
    quint8 m_activeReaders = 0; // bit n-1: reader n
    quint32 m_scheme = 0;
    bool m_configureAlways = false;
    QList<QByteArray> m_requests;
    QList<QByteArray> m_sets;
};
