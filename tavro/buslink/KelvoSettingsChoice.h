#pragma once

#include <QString>
#include <QStringList>

class CIniFile;
class MainConnection;

// What the bus settings dialog shows and decides, without the window: the
// destination address (two hexadecimal digits, from a list of standard
// addresses or typed), the PC's own address (shown only) and the baud rate of
// the serial bus link. Ok stores [Kelvo] "dst" (and "settings" when a rate is
// selected), loads the bus settings into the bus control and reopens a
// connection whose line rate matters (not TCP or UDP).
class KelvoSettingsChoice
{
public:
    KelvoSettingsChoice(MainConnection &connection, CIniFile &ini, bool highBaudrates);

    // Fills the lists and takes the current values of the bus control.
    void load();

    static QString caption();
    static QString headerText();
    // The help texts, with their escapes and the program's name applied.
    static QString baudRateHelp();
    static QString addressHelp();

    // The standard addresses 21..3F without 30, as two upper-case digits.
    static QStringList standardAddresses();
    // Ok may store the text: two digits or more whose low digit is not 0.
    static bool addressAcceptable(const QString &text);

    // The address box: typed text or a pick from the list.
    QString addressText() const { return m_addressText; }
    void setAddressText(const QString &text) { m_addressText = text; }
    QString sourceText() const { return m_sourceText; }
    bool okEnabled() const { return addressAcceptable(m_addressText); }

    const QStringList &baudRates() const { return m_baudRates; }
    // -1: no rate selected.
    int selectedBaudRate() const { return m_selectedBaud; }
    void selectBaudRate(int index);

    // Ok: stores, reloads and reopens as described above. Nothing is stored
    // while okEnabled() is false.
    bool accept();

    // The text of the address box's limit.
    static constexpr int kAddressLength = 2;

private:
    MainConnection &m_connection;
    CIniFile &m_ini;
    bool m_highBaudrates;
    QString m_addressText;
    QString m_sourceText;
    QStringList m_baudRates;
    int m_selectedBaud = -1;
};
