// The UHF option dialogs as the operator uses them: boxes typed into, lists
// and check boxes clicked, Ok and Cancel, the template menu.

#include "CIniFile.h"
#include "CZub.h"
#include "ReaderState.h"
#include "TestSupport.h"
#include "frmGen2Settings.h"
#include "frmLbtChannels.h"
#include "frmProgData.h"
#include "frmSelectionOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Holds the reader model, the ini file and the scripted answers that the dialogs work on. The
// callbacks from services() capture this object by pointer, so it must stay in place and outlive
// the dialogs that use them.
struct Rig
{
    explicit Rig(qint32 firmware = 0x118)
    {
        // This runs after zub was built from identity, so zub has to see later changes to it. The
        // gen2 and write dialogs get nothing but zub, and still have to follow the version set
        // here.
        identity.firmwareVersion = firmware;
        ini.setFilename(
            QDir(testsupport::freshDir(QStringLiteral("zuboptions"))).filePath("t.ini"));
    }
    OptionDialogServices services()
    {
        OptionDialogServices s;
        s.zub = &zub;
        s.ini = &ini;
        // Records the text and answers at once, so an error message can be checked without a box
        // that waits for a click.
        s.presenter = [this](const QString &text, const QString &, int) {
            boxes << text;
            return 1;
        };
        // Title and prompt are joined by a bar so that one comparison covers both. The reply is
        // whatever the test last put into answer, and no value at all until then.
        s.inputText = [this](const QString &prompt,
                             const QString &title) -> std::optional<QString> {
            prompts << title + QLatin1Char('|') + prompt;
            return answer;
        };
        return s;
    }
    // Sends real key presses, because setText() skips the validator and does not emit textEdited.
    // Selecting everything first makes the typed text replace the old content.
    void type(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    ReaderIdentity identity;
    // Must be declared after identity, since members are built in the order of their declaration.
    CZub zub{identity};
    CIniFile ini;
    QStringList boxes;
    QStringList prompts;
    std::optional<QString> answer;
};

TEST(frmGen2Settings, OkStoresSelectionBox16OnThePcBitsWithoutTruncation)
{
    Rig r;
    frmGen2Settings d(r.zub, nullptr);
    d.show();
    EXPECT_EQ(d.windowTitle(), "Tavro : EPC class1 gen2 options");
    EXPECT_FALSE(d.chkTruncate->isChecked());
    EXPECT_FALSE(d.fraPcBits->isEnabled());
    EXPECT_TRUE(d.txtSelectionMask[16]->isEnabled());
    EXPECT_EQ(d.cbTimeslots->count(), 8);

    // Two digits fill the box, so the focus has to move to box 17 without a Tab key.
    r.type(d.txtSelectionMask[16], QStringLiteral("12"));
    EXPECT_EQ(d.txtSelectionMask[16]->text(), "12");
    EXPECT_EQ(d.focusWidget(), d.txtSelectionMask[17]) << "two digits move on";
    d.txtPcBits->setText(QStringLiteral("3000"));
    // A length beyond one byte is cut to the largest value, so 300 becomes 255.
    r.type(d.txtMaskLength, QStringLiteral("300"));
    EXPECT_EQ(d.txtMaskLength->text(), "255");
    // The a is accepted and turned into A, while the z is refused. The box therefore holds one
    // digit, which Ok stores as 0x0A.
    r.type(d.txtEBVhigh, QStringLiteral("az"));
    EXPECT_EQ(d.txtEBVhigh->text(), "A") << "hexadecimal digits only, upper-cased";
    d.cmdOk->click();
    // The text 12 is read as hexadecimal, and selection box 16 lands in byte 99 of the image.
    EXPECT_EQ(quint8(r.zub.image().at(99)), 0x12);
    EXPECT_EQ(r.zub.MaskLength(), 255);
    EXPECT_EQ(r.zub.EBVhigh(), 0x0A);
}

TEST(frmGen2Settings, TruncateSwitchesTheFramesAndCancelWritesNothing)
{
    // 0x112 is the last version before 0x113, so the time slot frame must stay hidden.
    Rig r(0x112);
    const QByteArray before = r.zub.image();
    frmGen2Settings d(r.zub, nullptr);
    // The dialog has to be shown before the visibility check, as the children of a hidden window
    // report themselves invisible anyway.
    d.show();
    EXPECT_FALSE(d.fraTimeslots->isVisible()) << "below 0x113";
    // Ticking the box enables the two frames and takes box 16 away, which leaves box 15 as the
    // last one that can be filled.
    d.chkTruncate->click();
    EXPECT_TRUE(d.fraPcBits->isEnabled());
    EXPECT_TRUE(d.fraPrefix->isEnabled());
    EXPECT_FALSE(d.txtSelectionMask[16]->isEnabled());
    EXPECT_TRUE(d.txtSelectionMask[15]->isEnabled());
    r.type(d.txtSelectionMask[15], QStringLiteral("77"));
    EXPECT_EQ(d.focusWidget(), d.txtSelectionMask[15]) << "box 16 is disabled";
    d.chkTruncate->click();
    EXPECT_FALSE(d.fraPcBits->isEnabled());
    EXPECT_TRUE(d.txtSelectionMask[16]->isEnabled());
    // Box 15 was changed and truncation toggled twice, so comparing the whole image shows that
    // none of it reached zub.
    d.cmdCancel->click();
    EXPECT_EQ(r.zub.image(), before);
}

TEST(frmIsoBSettings, TheByteValueAndTheBitBoxesFollowEachOther)
{
    Rig r;
    frmIsoBSettings d(r.services(), nullptr);
    d.show();
    EXPECT_EQ(d.windowTitle(), "Tavro : ISO18000-6 B options");
    // 0xA5 is 1010 0101 in binary, so boxes 0, 2, 5 and 7 must be ticked.
    d.cbSelectionByteMask->setCurrentIndex(0xA5);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(d.chkSelectionByteMask[size_t(i)]->isChecked(),
                  i == 0 || i == 2 || i == 5 || i == 7)
            << i;
    // The list sets the boxes and the boxes set the list. Read again here, the list must not be
    // stuck on a value built from only some of the bits.
    EXPECT_EQ(d.cbSelectionByteMask->currentIndex(), 0xA5) << "settled on the full byte";
    EXPECT_NE(d.chkSelectionByteMask[0]->palette().color(QPalette::Button),
              d.chkSelectionByteMask[1]->palette().color(QPalette::Button));
    // Clearing bit 0 takes 1 off the value, from A5 to A4.
    d.chkSelectionByteMask[0]->click();
    EXPECT_EQ(d.cbSelectionByteMask->currentText(), "A4");
    d.cmdOk->click();
    EXPECT_EQ(r.zub.IsoBSelectionByteMask(), 0xA4);
}

TEST(frmIsoBSettings, TemplatesAreSavedListedAndLoaded)
{
    Rig r;
    frmIsoBSettings d(r.services(), nullptr);
    EXPECT_FALSE(d.mnuLoad->isEnabled()) << "no templates yet";
    EXPECT_EQ(d.mnuLoad->title(), "Load options form IniFile");
    EXPECT_EQ(d.mnuTemplate.front()->text(), "Template 0");

    d.cbSelectionRules->setCurrentIndex(2);
    d.txtSelectionMask[0]->setText(QStringLiteral("AB"));
    // This is an answer that holds an empty string, which differs from holding no answer. It must
    // create no template.
    r.answer = QString();
    d.mnuSave->trigger();
    EXPECT_FALSE(d.mnuLoad->isEnabled()) << "an empty name saves nothing";
    r.answer = QStringLiteral("fast");
    d.mnuSave->trigger();
    EXPECT_EQ(r.prompts.last(),
              "save options|Enter a descriptive name for the current options and press Enter.\n");
    ASSERT_TRUE(d.mnuLoad->isEnabled());
    EXPECT_EQ(d.mnuTemplate.front()->text(), "fast");

    // Both controls are changed after saving, so the values checked below can only come from the
    // loaded template.
    d.cbSelectionRules->setCurrentIndex(0);
    d.txtSelectionMask[0]->setText(QStringLiteral("00"));
    d.mnuTemplate.front()->trigger();
    EXPECT_EQ(d.cbSelectionRules->currentIndex(), 2);
    EXPECT_EQ(d.txtSelectionMask[0]->text(), "AB");
    EXPECT_TRUE(r.boxes.isEmpty());

    // The mask has 19 digits: the pairs 01 to 08 fill boxes 0 to 7, and a9 finds no box. The load
    // reports the error, but keeps what it had filled, so box 7 shows 08.
    r.ini.WriteString("IsoB-Options broken", "SelectionMask", "0102030405060708a9b");
    // The entry was written straight to the ini file, so the menu must be rebuilt before it lists
    // the new template.
    d.buildTemplateMenu();
    ASSERT_EQ(d.mnuTemplate.size(), 2u);
    EXPECT_EQ(d.mnuTemplate[1]->text(), "broken") << "in file order";
    d.mnuTemplate[1]->trigger();
    ASSERT_EQ(r.boxes.size(), 1);
    EXPECT_EQ(r.boxes.first(),
              "Error 340 (Control array element doesn't exist) in loadOptions(frmIsoBSettings)");
    EXPECT_EQ(d.txtSelectionMask[7]->text(), "08");
}

TEST(frmTagiduSettings, TheAfiGateAndOk)
{
    // Runs the four combinations of version and option. The frame is enabled in just one of them,
    // 0x119 with the option set, and even there the list waits for its check box.
    for (const qint32 firmware : {0x118, 0x119}) {
        for (const bool option : {false, true}) {
            Rig r(firmware);
            frmTagiduSettings d(r.services(), option, nullptr);
            EXPECT_EQ(d.fraAFI->isEnabled(), firmware == 0x119 && option);
            EXPECT_FALSE(d.cbAFI->isEnabled()) << "unticked";
            if (d.fraAFI->isEnabled()) {
                d.chkAFI->click();
                EXPECT_TRUE(d.cbAFI->isEnabled());
                EXPECT_TRUE(d.lblAFI->isEnabled());
            }
        }
    }
    Rig r(0x119);
    frmTagiduSettings d(r.services(), true, nullptr);
    EXPECT_EQ(d.mnuLoad->title(), "Load options from IniFile");
    EXPECT_EQ(d.mnuTemplate.front()->text(), "Template0");
    EXPECT_EQ(d.windowTitle(), "Tavro : TAGIDU/ATA5590 options");
    d.cbMaskLength->setCurrentIndex(12);
    // Set by hand, so the check after Cancel does not depend on the initial value.
    d.ok = false;
    d.cmdCancel->click();
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(r.zub.TagiduMaskLength(), 0);
    // The same dialog is used again after Cancel. The list still stands at 12, and this time the
    // value must be stored.
    d.cmdOk->click();
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(r.zub.TagiduMaskLength(), 12);
}

TEST(frmLbtChannels, MasksInAndOut)
{
    struct Case
    {
        qint16 in;
        // Doubles as the index into cmdSelectAll, with -1 for no click.
        int button; // -1 none, 0 All, 1 None
        qint16 out;
    };
    // The cases cover a full and a partial mask passed through unchanged, a full mask cleared by
    // None, and an empty one filled by All to the twelve bits of 0x0FFF.
    for (const Case c : {Case{0x0FFF, -1, 0x0FFF}, Case{0x0FFF, 1, 0}, Case{0x0005, -1, 0x0005},
                         Case{0, 0, 0x0FFF}}) {
        frmLbtChannels d(nullptr);
        d.ok = false;
        d.setSelectionMask(c.in);
        // Channel n is bit n of the mask. With 0x0005, item 2 is ticked and item 1 is not, so a
        // shifted mapping would be noticed.
        EXPECT_EQ(d.lbChannels->item(2)->checkState() == Qt::Checked, (c.in & 4) != 0);
        EXPECT_EQ(d.lbChannels->item(1)->checkState() == Qt::Checked, (c.in & 2) != 0);
        if (c.button >= 0)
            d.cmdSelectAll[size_t(c.button)]->click();
        d.cmdOk->click();
        EXPECT_TRUE(d.ok);
        EXPECT_EQ(d.selectionMask(), c.out) << c.in;
    }
    frmLbtChannels d(nullptr);
    d.setSelectionMask(0x0005);
    // All ticks every channel, yet the mask must still read 0x0005 after Cancel, so the ticks may
    // not count before Ok.
    d.cmdSelectAll[0]->click();
    d.cmdCancel->click();
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.selectionMask(), 0x0005) << "Cancel keeps the mask";
}

TEST(frmWriteData, TwelveOrThirtyTwoBoxesInRowsOfEight)
{
    for (const qint32 firmware : {0x101, 0x118}) {
        Rig r(firmware);
        // The data bytes are numbered from 1 and the boxes from 0, so byte 1 appears in box 0.
        r.zub.setSchreibDaten(1, 0x41);
        frmWriteData d(r.zub, nullptr);
        d.show();
        const int n = firmware == 0x101 ? 12 : 32;
        ASSERT_EQ(d.numBytes(), n);
        // The boxes are indexed up to n - 1 below, so a wrong count has to end the test here.
        ASSERT_EQ(int(d.TextA.size()), n);
        EXPECT_EQ(d.windowTitle(), "ProgData");
        EXPECT_EQ(d.TextA[0]->text(), "A");
        // Rows of 8: box 9 sits under box 1.
        EXPECT_EQ(d.Text1[8]->x(), d.Text1[0]->x());
        EXPECT_GT(d.Text1[8]->y(), d.Text1[0]->y());
        // Compares the last box with the one eight places before it: 31 with 23, or 11 with 3 when
        // there are twelve.
        EXPECT_EQ(d.Text1[size_t(n - 1)]->y() > d.Text1[size_t(n - 9)]->y(), true);

        // Typing in either row updates the other: hexadecimal 41 gives the character A, and the
        // character B gives 42.
        r.type(d.Text1[1], QStringLiteral("41"));
        EXPECT_EQ(d.TextA[1]->text(), "A");
        r.type(d.TextA[2], QStringLiteral("B"));
        EXPECT_EQ(d.Text1[2]->text(), "42");
        d.TextA[0]->clear();
        // clear() does not emit textEdited, so the signal is sent by hand. An emptied character
        // box must count as a zero byte.
        emit d.TextA[0]->textEdited(QString());
        EXPECT_EQ(d.Text1[0]->text(), "00");
        d.accept();
        EXPECT_EQ(r.zub.SchreibDaten(1), 0);
        EXPECT_EQ(r.zub.SchreibDaten(2), 0x41);
        EXPECT_EQ(r.zub.SchreibDaten(3), 0x42);
    }
    Rig r;
    r.zub.setSchreibDaten(5, 9);
    frmWriteData d(r.zub, nullptr);
    d.Text1[4]->setText(QStringLiteral("77"));
    // As above, setText() alone would not look like an edit. The signal makes sure there is a
    // pending change for Cancel to drop.
    emit d.Text1[4]->textEdited(QStringLiteral("77"));
    d.reject();
    EXPECT_EQ(r.zub.SchreibDaten(5), 9) << "Cancel writes nothing";
}

} // namespace
