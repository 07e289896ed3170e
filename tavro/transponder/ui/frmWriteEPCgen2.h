#pragma once

#include "TagFunctionSequence.h"
#include "TransponderServices.h"

#include <QDialog>

#include <functional>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTreeWidget;

// The Gen2 tag-function sequence editor: the operator assembles a sequence
// of operations row by row, edits every field in hexadecimal, keeps
// sequences as templates and sends the whole sequence as one reader
// command. The rows live in the headless TagFunctionSequence; the window
// shows them.
class frmWriteEPCgen2 : public QDialog
{
    Q_OBJECT
public:
    static inline const QString PlacementSection = QStringLiteral("WRITEEPCGEN2WINDOW");

    frmWriteEPCgen2(const TransponderServices &services, QWidget *parent = nullptr);

    QListWidget *lbOpCodes;
    QPushButton *cmdOpCode;
    QTreeWidget *lv;
    QGroupBox *fraEdit;
    QLineEdit *txtEdit;
    QLabel *lblEditHint;
    QGroupBox *fraSerialNo;
    QComboBox *cbSerialNumber;
    QPushButton *cmdSerialNumberToText;
    QPushButton *cmdRefresh;
    QCheckBox *chkAutoRefresh;
    QPushButton *cmdOk;
    QPushButton *cmdCancel;
    QCheckBox *chkOnTop;
    QMenu *mnuFile;
    QAction *mnuFileSaveAsTemplate;
    QMenu *mnuFileLoadValuesFromIni;
    QMenu *mnuPopUpInsert;
    QAction *mnuClearList;
    QAction *mnuEraseLine;
    QAction *mnuEraseBlock;

    const transponder::TagFunctionSequence &sequence() const { return m_sequence; }

    // Asks for a template's name; nothing when cancelled. An input box
    // unless replaced.
    std::function<std::optional<QString>()> askTemplateName;

    // The list commands, as the keys and the popup reach them.
    void appendSelectedOpcode();
    void eraseLine();
    void eraseBlock();
    void startNewSequence();
    void loadTemplate(const QString &name);
    void saveAsTemplate();
    // Selects row `row` and shows it in the field editor.
    void selectRow(int row);
    void sendSequence();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showRows();
    void updateControls();
    void editSelectedField();
    void setCurrentRow(int row);
    void enableSerialNumberControls(bool on);
    void refreshSerialNumbers();
    void fillTemplateMenu();
    void onBroadcast(qint16 code);
    void onEditChanged(const QString &text);
    void moveSelection(int delta);
    void showPopupMenu(const QPoint &globalPos);
    void showInvalidDefinition(const QString &definition);

    TransponderServices m_services;
    transponder::TagFunctionSequence m_sequence;
    bool m_writingEdit = false;
};
