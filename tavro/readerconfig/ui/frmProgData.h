#pragma once

#include "ProgDataModel.h"

#include <QDialog>

#include <array>

class QLineEdit;

// The prog-data editor: 72 hex boxes and 72 character boxes over the
// prog-data model. OK writes the register; Cancel leaves it alone.
class frmProgData : public QDialog
{
    Q_OBJECT
public:
    frmProgData(ConfigurationRegister &reg, QWidget *owner = nullptr);

    std::array<QLineEdit *, ProgDataModel::Count> Text1{};
    std::array<QLineEdit *, ProgDataModel::Count> TextA{};

    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshBox(int i);

    ConfigurationRegister &m_register;
    ProgDataModel m_model;
    bool m_updating = false;
};
