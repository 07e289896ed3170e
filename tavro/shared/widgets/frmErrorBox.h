#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// A modal box with one large centred text: the result of a reader command
// (error or success) for operators who asked for such boxes.
class frmErrorBox : public QDialog
{
    Q_OBJECT

public:
    // Icons of the box.
    static constexpr qint16 IconSuccess = 1;
    static constexpr qint16 IconError = 2;

    explicit frmErrorBox(QWidget *owner = nullptr);

    QLabel *Label1() const { return m_label1; }
    QPushButton *cmdOk() const { return m_cmdOk; }

    // Fills the box with the text and the icon of number `iconNum` (1 success,
    // 2 error; others none) without showing it.
    void prepare(const QString &fehlerText, qint16 iconNum);

    // Shows a fresh box modally with the text and icon and returns when the
    // operator has closed it. Callers close the busy dialog first.
    static void Anzeigen(const QString &fehlerText, qint16 iconNum, QWidget *owner = nullptr);

private:
    QLabel *m_label1 = nullptr;
    QPushButton *m_cmdOk = nullptr;
};
