#pragma once

#include "TransponderServices.h"
#include "WriteTemplates.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;
struct TagCommand;

// "WRITE command": writes blocks of an HF/LF transponder through a reader in
// bus mode (hexadecimal or ASCII data, padded or cut to blocks x block size);
// a Mifare card gets one 16-byte block through the desktop programmer's
// conversation. Templates of [WriteTemplates] fill it on a double click.
class frmWrite : public QDialog
{
    Q_OBJECT
public:
    static inline const QString RegistrySection = QStringLiteral("TRANSPONDERWRITEWINDOW");

    explicit frmWrite(const TransponderServices &services, QWidget *parent = nullptr);
    ~frmWrite() override;

    // The count list for the chosen tag type: "1" alone for Mifare, else the
    // reader's block counts.
    void fillCbNumBlocks();
    void fillCbNumBlocks1();
    // Fills the dialog from template `row` (its position in the list).
    void applyTemplate(int row);

    QComboBox *cbBlockRead;
    QComboBox *cbNumBlocks;
    QComboBox *cbTagType;
    QComboBox *cbSerialNumber;
    QComboBox *cbData;
    QCheckBox *chkASCII;
    QGroupBox *fraBlock;
    QGroupBox *fraCount;
    QGroupBox *fraMifareKeys;
    QRadioButton *optionButtonKey1;
    QGroupBox *fraWriteTemplates;
    QListWidget *lbWriteTemplates;
    // The pin: ticked, the dialog stays open after Send.
    QToolButton *chkOnTop;
    QCheckBox *chkAutoRefresh;
    QPushButton *cmdRefresh;
    QPushButton *cmdOk;
    QPushButton *cmdCancel;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The LF readers write their one block: the data box is the first stop.
    void putDataFirstInTabOrder();
    qint32 deviceType() const;
    bool showAscii() const;
    std::optional<qint16> chosenTagType() const;
    void onTagTypeClick();
    void onBroadcast(qint16 code);
    void updateSendState();
    void checkDataLength();
    void fillBlockList();
    void refreshSerialNumbers();
    void refreshTagTypes();
    void fillTemplates();
    void send();
    void writeMifare(const TagCommand &request, const QString &serialText);

    TransponderServices m_services;
    transponder::TagOpSettings m_record;
    QList<WriteTemplate> m_templates;
    bool m_desktopProgrammer = false;
    // Set while the dialog follows an option changed elsewhere, so the ASCII
    // box does not write it back.
    bool m_asciiFromBroadcast = false;
};
