// The port setup, baud-rate and address dialogs on their own: the address
// field's clean-up, what OK admits, which rates are offered.

#include "CDeviceDialogs.h"
#include "HexAddressText.h"
#include "ShowHideLog.h"

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace hexaddress;

namespace {

// The boxes a dialog asked the application for.
struct BoxRecorder
{
    QStringList texts;
    CCommSetupDlg::MessageBox hook()
    {
        return [this](const QString &text, int) {
            texts << text;
            return 1;
        };
    }
};

} // namespace

TEST(HexAddress, ParseBusAddressAdmitsTwoDigitsInTheirRanges)
{
    const std::pair<const char *, int> cases[] = {
        {"21", 0x21}, {"e5", 0xE5}, {"1F", 0x1F}, {"EF", 0xEF}, {"F1", 0}, {"10", 0}, {"0A", 0},
        {"A0", 0},    {"2", 0},     {"212", 0},   {"", 0},      {"2g", 0}, {" 2", 0}, {"+2", 0},
    };
    for (const auto &[text, address] : cases)
        EXPECT_EQ(ParseBusAddress(QString::fromLatin1(text)), address) << text;
}

TEST(HexAddress, TheFieldKeepsTwoUpperCaseHexDigits)
{
    struct Case
    {
        const char *before;
        int start, end;
        bool changed;
        const char *after;
        int afterStart, afterEnd;
    };
    const Case cases[] = {
        {"3g", 2, 2, true, "3", 1, 1},     // a letter beyond F goes
        {"a5", 2, 2, true, "A5", 2, 2},    // lower case becomes upper case
        {"A5", 2, 2, false, "A5", 2, 2},   // nothing to do
        {"12345", 0, 0, true, "12", 0, 0}, // pasted with the caret at the start
        {"12345", 5, 5, true, "45", 2, 2}, // ... and at the end
        {"1x2y3", 5, 5, true, "23", 2, 2}, // removals move the caret first
        {"zz", 2, 2, true, "", 0, 0},      {"", 0, 0, false, "", 0, 0},
    };
    for (const Case &c : cases) {
        QString text = QString::fromLatin1(c.before);
        int start = c.start, end = c.end;
        EXPECT_EQ(FilterAddressText(text, start, end), c.changed) << c.before;
        EXPECT_EQ(text, QString::fromLatin1(c.after)) << c.before;
        if (c.changed) {
            EXPECT_EQ(start, c.afterStart) << c.before;
            EXPECT_EQ(end, c.afterEnd) << c.before;
        }
    }
}

TEST(DeviceDialogs, TypingIntoTheAddressFieldKeepsItAnAddress)
{
    CHexAddressEdit edit;
    QTest::keyClicks(&edit, QStringLiteral("3g"));
    EXPECT_EQ(edit.text(), QStringLiteral("3"));
    edit.clear();
    QTest::keyClicks(&edit, QStringLiteral("a5"));
    EXPECT_EQ(edit.text(), QStringLiteral("A5"));
    QTest::keyClicks(&edit, QStringLiteral("7"));
    EXPECT_EQ(edit.text(), QStringLiteral("57")) << "the caret stood past the second digit";
}

namespace {

// Runs `act` on the dialog once it is up, then closes it if it is still
// open; the dialog's result.
template <typename Dialog, typename Act>
int runDialog(Dialog &dialog, Act act)
{
    bool stillOpen = false;
    QTimer::singleShot(0, &dialog, [&] {
        act();
        stillOpen = dialog.isVisible();
        if (stillOpen)
            dialog.reject();
    });
    const int result = dialog.DoModal();
    return stillOpen ? -1 : result;
}

} // namespace

TEST(DeviceDialogs, TheAddressDialogEndsOnlyWithAValidAddress)
{
    for (const char *text : {"F1", "10", "0A", ""}) {
        CAddressDlg dialog;
        dialog.m_strText = QStringLiteral("21");
        const int result = runDialog(dialog, [&] {
            dialog.addressEdit()->setText(QString::fromLatin1(text));
            dialog.okButton()->click();
        });
        EXPECT_EQ(result, -1) << text << ": the dialog stays open";
    }
    CAddressDlg dialog;
    dialog.m_strText = QStringLiteral("21");
    QString shown;
    const int result = runDialog(dialog, [&] {
        shown = dialog.addressEdit()->text();
        dialog.okButton()->click();
    });
    EXPECT_EQ(shown, QStringLiteral("21"));
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialog.m_strText, QStringLiteral("21"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Assign a new bus address to the device"));
}

TEST(DeviceDialogs, TheBaudDialogShowsTheHighRatesOnlyWithTheOption)
{
    for (bool extended : {false, true}) {
        CBaudDlg dialog;
        dialog.m_bExtendedBaud = extended;
        int visible = 0;
        const int result = runDialog(dialog, [&] {
            for (int id = CBaudDlg::FirstRateId; id <= CBaudDlg::LastRateId; ++id)
                if (dialog.rateButton(id)->isVisible() && dialog.rateButton(id)->isEnabled())
                    ++visible;
            dialog.rateButton(1011)->click();
        });
        EXPECT_EQ(visible, extended ? 8 : 5);
        EXPECT_EQ(result, 1011) << "the button's id ends the dialog";
    }
    CBaudDlg dialog;
    EXPECT_EQ(runDialog(dialog, [&] { dialog.findChild<QPushButton *>("cancel")->click(); }),
              QDialog::Rejected);
}

TEST(DeviceDialogs, ThePortSetupAdmitsComPortsAndHostsWithADecimalRate)
{
    BoxRecorder boxes;
    {
        // A COM port: the current rate not in the list goes on top.
        CCommSetupDlg dialog(nullptr, boxes.hook());
        dialog.m_strPort = QStringLiteral("COM9");
        dialog.m_nBaudRate = 14400;
        dialog.m_nBusAddress = 0x35;
        QString address, firstRate;
        bool baudEnabled = false;
        int rates = 0;
        const int result = runDialog(dialog, [&] {
            address = dialog.addressEdit()->text();
            firstRate = dialog.baudBox()->itemText(0);
            rates = dialog.baudBox()->count();
            baudEnabled = dialog.baudBox()->isEnabled();
            dialog.baudBox()->setEditText(QStringLiteral("38400"));
            dialog.addressEdit()->setText(QStringLiteral("4A"));
            dialog.okButton()->click();
        });
        EXPECT_EQ(address, QStringLiteral("35"));
        EXPECT_EQ(firstRate, QStringLiteral("14400"));
        EXPECT_EQ(rates, 6);
        EXPECT_TRUE(baudEnabled);
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(dialog.m_strPort, QStringLiteral("COM9"));
        EXPECT_EQ(dialog.m_nBaudRate, 38400u);
        EXPECT_EQ(dialog.m_nBusAddress, 0x4A);
    }
    {
        // A network port keeps the rate box disabled and closes on OK; an
        // invalid address counts as 0.
        CCommSetupDlg dialog(nullptr, boxes.hook());
        dialog.m_bExtendedBaud = true;
        bool baudEnabled = true;
        int rates = 0;
        const int result = runDialog(dialog, [&] {
            rates = dialog.baudBox()->count();
            dialog.portBox()->setEditText(QStringLiteral("127.0.0.1:10001"));
            baudEnabled = dialog.baudBox()->isEnabled();
            dialog.addressEdit()->setText(QStringLiteral("F1"));
            dialog.okButton()->click();
        });
        EXPECT_EQ(rates, 8);
        EXPECT_FALSE(baudEnabled);
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(dialog.m_strPort, QStringLiteral("127.0.0.1:10001"));
        EXPECT_EQ(dialog.m_nBusAddress, 0);
    }
    {
        // A rate with a letter keeps the dialog open, without a word.
        CCommSetupDlg dialog(nullptr, boxes.hook());
        const int result = runDialog(dialog, [&] {
            dialog.baudBox()->setEditText(QStringLiteral("96o0"));
            dialog.okButton()->click();
        });
        EXPECT_EQ(result, -1);
    }
    {
        // A host that is no host name: a box names it and the dialog stays.
        BoxRecorder boxes;
        CCommSetupDlg dialog(nullptr, boxes.hook());
        const int result = runDialog(dialog, [&] {
            dialog.portBox()->setEditText(QStringLiteral("no such host"));
            dialog.okButton()->click();
        });
        EXPECT_EQ(result, -1);
        EXPECT_EQ(boxes.texts, QStringList{"'no such host' is not a valid Hostname"});
    }
    // Blanks round the text are dropped (a pasted address); anything else
    // behind an address makes it none (the system would read "0 " as this
    // machine), and a box names it.
    const struct
    {
        const char *typed;
        const char *port; // taken; nullptr: named in the box, the dialog stays
    } texts[] = {
        {"7 ", nullptr},
        {"129 ", nullptr},
        {"0 ", nullptr},
        {"1.2.3.4 foo", nullptr},
        {" 127.0.0.1:10001\t", "127.0.0.1:10001"},
        {"COM3 ", "COM3"},
    };
    for (const auto &t : texts) {
        SCOPED_TRACE(t.typed);
        BoxRecorder named;
        CCommSetupDlg dialog(nullptr, named.hook());
        const int result = runDialog(dialog, [&] {
            dialog.portBox()->setEditText(QString::fromLatin1(t.typed));
            dialog.okButton()->click();
        });
        if (t.port) {
            EXPECT_EQ(result, QDialog::Accepted);
            EXPECT_EQ(dialog.m_strPort, QString::fromLatin1(t.port));
            EXPECT_TRUE(named.texts.isEmpty());
        } else {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(named.texts, QStringList{QStringLiteral("'%1' is not a valid Hostname")
                                                   .arg(QString::fromLatin1(t.typed).trimmed())});
        }
    }
}

// What the operator types into the port and rate boxes stays as typed: a
// prefix of a listed entry does not become that entry.
TEST(DeviceDialogs, ThePortSetupsBoxesKeepWhatIsTyped)
{
    BoxRecorder boxes;
    CCommSetupDlg dialog(nullptr, boxes.hook());
    dialog.m_strPort = QStringLiteral("COM9");
    QString port, rate;
    const int result = runDialog(dialog, [&] {
        const auto type = [](QComboBox *box, const QString &text) {
            box->lineEdit()->clear();
            box->lineEdit()->setFocus();
            QTest::keyClicks(box->lineEdit(), text);
        };
        type(dialog.baudBox(), QStringLiteral("1"));
        rate = dialog.baudBox()->currentText();
        type(dialog.portBox(), QStringLiteral("CO"));
        port = dialog.portBox()->currentText();
        EXPECT_EQ(dialog.portBox()->completer(), nullptr);
        EXPECT_EQ(dialog.baudBox()->completer(), nullptr);
        dialog.baudBox()->setEditText(QStringLiteral("19200"));
        dialog.okButton()->click();
    });
    EXPECT_EQ(port, QStringLiteral("CO"));
    EXPECT_EQ(rate, QStringLiteral("1"));
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialog.m_strPort, QStringLiteral("CO")) << "a host name of that form";
    EXPECT_TRUE(boxes.texts.isEmpty());
}
