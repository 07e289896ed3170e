#pragma once

#include "SoundConfigModel.h"

#include <QDialog>

class QCheckBox;
class QListWidget;
class QPushButton;

// The sound configuration dialog: a file per sound event, "Use Sounds", Save
// writes [sound] and [Options] "Sound".
class frmConfigSound : public QDialog
{
    Q_OBJECT

public:
    frmConfigSound(CIniFile &ini, SoundEvents &sounds, QWidget *parent = nullptr);

    SoundConfigModel &model() { return m_model; }
    QListWidget *List1() const { return m_list; }
    QCheckBox *chkSound() const { return m_chkSound; }

    void cmdPlay_Click();
    void cmdEdit_Click();
    void cmdClear_Click();
    void cmdSave_Click();

private:
    void fillList();
    int selectedRow() const;

    SoundConfigModel m_model;
    QListWidget *m_list;
    QCheckBox *m_chkSound;
};
