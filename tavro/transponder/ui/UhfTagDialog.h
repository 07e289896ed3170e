#pragma once

#include "TransponderServices.h"
#include "UhfTagDialogModel.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QListWidget;
class QPushButton;
class ucByteEingabe;

// What the UHF read and write dialogs share: tag type, serial number, start
// block, block count, predefined memory areas, chip type and the access
// password. Every operator action goes to the headless model; the dialog
// copies what the model shows into its controls.
class UhfTagDialog : public QDialog
{
    Q_OBJECT
public:
    QLabel *lblInfo;
    QComboBox *cbTagType;
    QComboBox *cbSerialNumber;
    QLabel *lblInfoSerialNumber;
    QPushButton *cmdRefresh;
    QCheckBox *chkAutoRefresh;
    QComboBox *cbStartBlock;
    QComboBox *cbNumberOfBlocks;
    QListWidget *lbQuickSelect;
    QLabel *lblChipType;
    QComboBox *cbChipType;
    QCheckBox *CheckBoxUseTransponderPassword;
    ucByteEingabe *ucByteEingabeTransponderPassword;
    QPushButton *cmdOk;
    QPushButton *cmdCancel;
    QCheckBox *chkOnTop;

    const transponder::UhfTagDialogModel &model() const { return *m_model; }
    void done(int result) override;

protected:
    UhfTagDialog(transponder::UhfDialogKind kind, const TransponderServices &services,
                 QWidget *parent);

    // Builds the model from the settings and shows it; the subclasses call
    // it once their own controls exist.
    void load();
    // Copies what the model shows into the controls, without raising their
    // handlers.
    virtual void applyShown();
    void updateOkButton(bool activating = false);
    // Read! or Write!.
    virtual void run() = 0;
    // Sends under the busy dialog and waits; true when the done flag came.
    bool sendAndWait(const transponder::UhfTagRequest &request);
    // The password entry's bytes when the box is ticked.
    std::optional<QByteArray> password() const;
    bool passwordTicked() const;
    void saveSettings();
    QString section() const;

    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    transponder::UhfTagSettings &record() const;
    bool &passwordFlag() const;

    transponder::UhfDialogKind m_kind;
    TransponderServices m_services;
    std::unique_ptr<transponder::UhfTagDialogModel> m_model;
    QGridLayout *m_memory;
    QGridLayout *m_layout;

private:
    void onBroadcast(qint16 code);
    void refreshSerialNumbers();
    void fillTagTypes();
    void showPasswordControls();
    qint32 deviceType() const;

    transponder::UhfTagDialogModel::Shown m_applied;
    bool m_loaded = false;
};
