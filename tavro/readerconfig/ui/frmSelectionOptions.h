#pragma once

#include "MsgBox.h"
#include "ZubOptionForms.h"

#include <QDialog>

#include <array>
#include <functional>
#include <optional>

class BoxChain;
class CIniFile;
class CZub;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QVBoxLayout;

// What the option dialogs work with.
struct OptionDialogServices
{
    CZub *zub = nullptr;
    // The program's settings file: the templates live there.
    CIniFile *ini = nullptr;
    MsgBox::Presenter presenter = MsgBox::defaultPresenter();
    // The template name prompt (an input box by default); none on Cancel.
    std::function<std::optional<QString>(const QString &prompt, const QString &title)> inputText;
};

// The common part of the ISO 18000-6B and TAGIDU option dialogs: the "&File"
// menu with the stored templates, the template name prompt, Ok and Cancel.
class frmSelectionOptions : public QDialog
{
    Q_OBJECT
public:
    QMenuBar *menuBar = nullptr;
    QMenu *mnuLoad = nullptr;
    QAction *mnuSave = nullptr;
    // The template items; the first is never removed.
    std::vector<QAction *> mnuTemplate;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdCancel = nullptr;

    // Rebuilds the template items from the settings file.
    void buildTemplateMenu();
    // "Save current options to IniFile...".
    void saveTemplate();
    // A click on a template item.
    void loadTemplate(const QString &name);

protected:
    frmSelectionOptions(OptionDialogServices services, QString prefix, QString windowName,
                        const QString &loadCaption, const QString &firstTemplateCaption,
                        QWidget *owner);
    // Adds the menu, the body and the buttons.
    void finish(QLayout *body);

    // The load steps over the window's lists (by template key) and mask boxes.
    static zuboptions::TemplateLoadSteps
    templateSteps(std::vector<std::pair<QString, QComboBox *>> lists, QLineEdit *const *maskBoxes);

    virtual std::vector<std::pair<QString, QString>> templateKeys() const = 0;
    virtual std::optional<QString> loadTemplateSteps(const zuboptions::OptionTemplates &t,
                                                     const QString &name) = 0;

    OptionDialogServices m_services;
    zuboptions::OptionTemplates m_templates;
};

// The ISO 18000-6B selection options: rule, start address, byte mask with
// its bit boxes and the 8-byte selection mask.
class frmIsoBSettings : public frmSelectionOptions
{
    Q_OBJECT
public:
    frmIsoBSettings(OptionDialogServices services, QWidget *owner);

    QComboBox *cbSelectionRules = nullptr;
    QComboBox *cbSelectionStartAddress = nullptr;
    QComboBox *cbSelectionByteMask = nullptr;
    std::array<QPushButton *, 8> chkSelectionByteMask{};
    std::array<QLineEdit *, 8> txtSelectionMask{};

    void accept() override;
    zuboptions::IsoBControls controls() const;

protected:
    std::vector<std::pair<QString, QString>> templateKeys() const override;
    std::optional<QString> loadTemplateSteps(const zuboptions::OptionTemplates &t,
                                             const QString &name) override;

private:
    void byteMaskChanged();
    void bitClicked();

    bool m_listUpdating = false;
    bool m_bitsUpdating = false;
};

// The TAGIDU (ATA 5590) selection options: AFI test, rule, the two start
// addresses, mask length and the 16-byte selection mask.
class frmTagiduSettings : public frmSelectionOptions
{
    Q_OBJECT
public:
    frmTagiduSettings(OptionDialogServices services, bool afiOption, QWidget *owner);

    // True after "Ok", false after "Cancel"; the caller sets it to false.
    bool ok = false;

    QGroupBox *fraAFI = nullptr;
    QCheckBox *chkAFI = nullptr;
    QLabel *lblAFI = nullptr;
    QComboBox *cbAFI = nullptr;
    QComboBox *cbSelectionRules = nullptr;
    QComboBox *cbSelectionStartAddress = nullptr;
    QComboBox *cbAnticollisionStartAddress = nullptr;
    QComboBox *cbMaskLength = nullptr;
    std::array<QLineEdit *, 16> txtSelectionMask{};

    void accept() override;
    zuboptions::TagiduControls controls() const;

protected:
    std::vector<std::pair<QString, QString>> templateKeys() const override;
    std::optional<QString> loadTemplateSteps(const zuboptions::OptionTemplates &t,
                                             const QString &name) override;

private:
    void applyAfiRule();
};
