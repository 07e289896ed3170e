/*
 * Builds the dialog for typing, recalling and sending a command. Key presses in the edit field
 * pass through CommandKeyFilter, which inserts the converted character itself. sendCommand records
 * the text in the shared history and passes it to the callback in the setup; the dialog knows
 * nothing of how it is sent.
 */
#include "frmUserCommand.h"

#include "ModLB.h"
#include "UserCommandHistory.h"
#include "UserCommandSender.h"
#include "mox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Bus mode: only hexadecimal digits (a-f become A-F); ASCII mode: capitals.
class CommandKeyFilter : public QObject
{
public:
    CommandKeyFilter(bool busMode, QObject *parent)
        : QObject(parent)
        , m_bus(busMode)
    {}

    // Returning true swallows the key press, so the line edit gets just the text inserted here.
    // Text set by the example buttons or picked from the list does not pass this filter.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // Control characters such as Backspace or Enter carry a code below 0x20 and go on to the
        // line edit.
        if (text.size() != 1 || text.at(0).unicode() < 0x20)
            return false; // editing keys pass
        auto *edit = qobject_cast<QLineEdit *>(watched);
        if (!edit)
            return false;
        QString typed = text.toUpper();
        if (m_bus) {
            qint16 ascii = qint16(text.at(0).unicode());
            mox::hexKeyFilter(ascii);
            // hexKeyFilter leaves 0 for a refused key; otherwise ascii holds the character to
            // insert.
            if (ascii == 0) {
                QApplication::beep();
                return true;
            }
            typed = QString(QChar(ascii));
        }
        edit->insert(typed);
        return true;
    }

private:
    bool m_bus;
};

} // namespace

frmUserCommand::frmUserCommand(UserCommandHistory &history, Setup setup, QWidget *parent)
    : QDialog(parent)
    , m_history(history)
    , m_setup(std::move(setup))
{
    setWindowTitle(QStringLiteral("Command Builder"));
    auto *layout = new QVBoxLayout(this);
    auto *lblInfo = new QLabel(this);
    lblInfo->setAlignment(Qt::AlignCenter);
    auto *lblInfoCommand = new QLabel(this);
    layout->addWidget(lblInfo);
    layout->addWidget(lblInfoCommand);

    Combo1 = new QComboBox(this);
    // lineEdit() below is null unless the combo box is editable, so this comes first.
    ModLB::makeEditable(Combo1);
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    // The list is copied once: commands sent while the window stays open reach the history but not
    // this list.
    Combo1->addItems(m_history.entries());
    // Filling an empty combo box selects its first item; this leaves the field blank.
    Combo1->setCurrentIndex(-1);
    Combo1->lineEdit()->installEventFilter(new CommandKeyFilter(m_setup.busMode, this));
    layout->addWidget(Combo1);

    if (m_setup.busMode) {
        lblInfo->setText(QStringLiteral("Build your own Kelvo command and send it to the device"));
        lblInfoCommand->setText(
            QStringLiteral("Enter Kelvo command without dummy bytes, CRC and STOP.\n\n\n"
                           "Click on a button to see an example :"));
        auto *examples = new QHBoxLayout;
        const struct
        {
            const char *name;
            quint8 code;
        } table[] = {{"CDM_Version", 0x02}, {"CDM_GetStatus", 0x0D}, {"CDM_Polling", 0x0B}};
        for (const auto &e : table) {
            auto *b =
                new QPushButton(QStringLiteral("Show Me \"%1\"").arg(QLatin1String(e.name)), this);
            // Copied because e and table are gone by the time the button is clicked.
            const quint8 code = e.code;
            connect(b, &QPushButton::clicked, this, [this, code] {
                Combo1->setEditText(
                    UserCommandSender::exampleFrame(m_setup.txDst, m_setup.txSrc, code));
                Combo1->setFocus();
            });
            examples->addWidget(b);
        }
        layout->addLayout(examples);
    }

    chkOnTop = new QCheckBox(QStringLiteral("keep window open"), this);
    chkOnTop->setToolTip(QStringLiteral("keep window open"));
    auto *cmdOk = new QPushButton(QStringLiteral("Send Command"), this);
    auto *cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(cmdOk, &QPushButton::clicked, this, &frmUserCommand::sendCommand);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addWidget(chkOnTop);
    row->addStretch();
    row->addWidget(cmdOk);
    row->addWidget(cmdCancel);
    layout->addLayout(row);
}

void frmUserCommand::sendCommand()
{
    const QString text = Combo1->currentText();
    // Empty text is neither stored nor sent, yet the dialog still closes unless the box is ticked.
    if (!text.isEmpty()) {
        m_history.add(text);
        // Calling an empty std::function would throw.
        if (m_setup.shortCutSenden)
            m_setup.shortCutSenden(text);
    }
    if (!chkOnTop->isChecked())
        accept();
}
