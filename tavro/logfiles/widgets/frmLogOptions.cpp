/*
 * Builds the log options dialog and keeps it in step with the LogOptionsChoice it owns. Control
 * and data go in a circle: an operator's change reaches a handler, the handler passes it to
 * m_choice, and showOptions() then redraws every control and the preview from m_choice. The
 * widgets therefore hold no state of their own that counts. The handlers listen to signals that Qt
 * emits for user actions only, so the redraw does not come back as a new change.
 */
#include "frmLogOptions.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// m_choice copies the options in force, so editing does not touch the caller's object. The clock
// is only referenced and has to live as long as the dialog, because each refresh of the preview
// may ask it for the time.
frmLogOptions::frmLogOptions(const AutoLogOptions &inForce, const LogClock &clock, QWidget *parent)
    : QDialog(parent)
    , m_choice(inForce, clock)
{
    setObjectName(QStringLiteral("frmLogOptions"));
    setWindowTitle(QStringLiteral("Logfile Options"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    m_info = new QLabel(LogOptionsChoice::infoText(), this);
    m_info->setObjectName(QStringLiteral("lblInfo"));
    m_info->setAlignment(Qt::AlignCenter);
    m_info->setStyleSheet(QStringLiteral("color: blue; background: white; padding: 8px"));

    // Every widget is given a parent here, so Qt deletes them with the dialog and the raw member
    // pointers need no cleanup.
    auto *infos = new QGroupBox(QStringLiteral("Infos written to the logfile"), this);
    m_logStandard =
        new QCheckBox(QStringLiteral("Log transponderdata as shown in data window"), infos);
    m_logStandard->setObjectName(QStringLiteral("CheckBoxLogStandard"));
    auto *kelvo = new QLabel(QStringLiteral("Kelvo communication"), infos);
    kelvo->setAlignment(Qt::AlignCenter);
    m_logBusRx = new QCheckBox(QStringLiteral("Log Kelvo data of all received messages"), infos);
    m_logBusRx->setObjectName(QStringLiteral("CheckBoxLogBusRx"));
    m_lblRxMarker = new QLabel(QStringLiteral("String to mark received messages:"), infos);
    m_rxMarker = new QLineEdit(infos);
    m_rxMarker->setObjectName(QStringLiteral("txtRxMarker"));
    m_logBusTx = new QCheckBox(QStringLiteral("Log Kelvo data of all sent messages"), infos);
    m_logBusTx->setObjectName(QStringLiteral("CheckBoxLogBusTx"));
    m_lblTxMarker = new QLabel(QStringLiteral("String to mark sent messages:"), infos);
    m_txMarker = new QLineEdit(infos);
    m_txMarker->setObjectName(QStringLiteral("txtTxMarker"));
    m_leadingDummies = new QCheckBox(QStringLiteral("Log leading dummy bytes (FFFF)"), infos);
    m_leadingDummies->setObjectName(QStringLiteral("CheckBoxLogLeadingDummies"));
    m_lblDelimiter =
        new QLabel(QStringLiteral("String to delimit the bytes in the message:"), infos);
    m_delimiter = new QLineEdit(infos);
    m_delimiter->setObjectName(QStringLiteral("txtDelimiter"));

    auto *infoLayout = new QFormLayout(infos);
    // A row added with a single widget spans both columns of the form; the rows with a label and a
    // field use one column each.
    infoLayout->addRow(m_logStandard);
    infoLayout->addRow(kelvo);
    auto *line = new QFrame(infos);
    line->setFrameShape(QFrame::HLine);
    infoLayout->addRow(line);
    infoLayout->addRow(m_logBusRx);
    infoLayout->addRow(m_lblRxMarker, m_rxMarker);
    infoLayout->addRow(m_logBusTx);
    infoLayout->addRow(m_lblTxMarker, m_txMarker);
    infoLayout->addRow(m_leadingDummies);
    infoLayout->addRow(m_lblDelimiter, m_delimiter);

    auto *more = new QGroupBox(QStringLiteral("More options"), this);
    auto *stamps = new QGroupBox(QStringLiteral("Timestamp format"), more);
    auto *stampLayout = new QVBoxLayout(stamps);
    // The order must match LogOptionsChoice::TimeFormat (0, 1, 2): the handler below casts the
    // index to that enum, and showOptions() uses the enum value as index into m_timeFormat.
    const char *names[] = {"no timestamp", "date and clock", "milliseconds (not accurate!)"};
    for (int i = 0; i < 3; ++i) {
        m_timeFormat[i] = new QRadioButton(QString::fromLatin1(names[i]), stamps);
        m_timeFormat[i]->setObjectName(QStringLiteral("OptionButtonTimeFormat%1").arg(i));
        stampLayout->addWidget(m_timeFormat[i]);
        // The index is captured by value because the handler runs long after the loop variable is
        // gone.
        connect(m_timeFormat[i], &QRadioButton::clicked, this, [this, i] {
            m_choice.setTimeFormat(LogOptionsChoice::TimeFormat(i));
            showOptions();
        });
    }
    (new QVBoxLayout(more))->addWidget(stamps);

    auto *previewBox = new QGroupBox(QStringLiteral("Preview ( logfile sample entries)"), this);
    m_preview = new QPlainTextEdit(previewBox);
    m_preview->setObjectName(QStringLiteral("txtPreview"));
    m_preview->setReadOnly(true);
    m_preview->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_preview->setStyleSheet(QStringLiteral("background: palette(tooltip-base)"));
    (new QVBoxLayout(previewBox))->addWidget(m_preview);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cmdOk"));
    // As default button, Ok is also triggered by Enter while a text field has the focus.
    ok->setDefault(true);
    QPushButton *cancel =
        buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    // Accepting and rejecting only close the dialog and set its result. m_choice still holds the
    // edits after Cancel, so the caller has to look at the result before using choice().
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_info);
    layout->addWidget(infos);
    layout->addWidget(more);
    layout->addWidget(previewBox);
    layout->addWidget(buttons);

    // clicked is used instead of toggled because setChecked() in showOptions() would emit toggled
    // as well.
    connect(m_logStandard, &QCheckBox::clicked, this, [this](bool on) {
        m_choice.setLogStandard(on);
        showOptions();
    });
    connect(m_logBusRx, &QCheckBox::clicked, this, [this](bool on) {
        m_choice.setLogBusRx(on);
        showOptions();
    });
    connect(m_logBusTx, &QCheckBox::clicked, this, [this](bool on) {
        m_choice.setLogBusTx(on);
        showOptions();
    });
    connect(m_leadingDummies, &QCheckBox::clicked, this, [this](bool on) {
        m_choice.setLogLeadingDummies(on);
        showOptions();
    });
    // textEdited, unlike textChanged, is not emitted by setText(), so filling the field from
    // m_choice does not call this handler.
    connect(m_rxMarker, &QLineEdit::textEdited, this, [this](const QString &t) {
        m_choice.setRxMarker(t);
        showOptions();
    });
    connect(m_txMarker, &QLineEdit::textEdited, this, [this](const QString &t) {
        m_choice.setTxMarker(t);
        showOptions();
    });
    connect(m_delimiter, &QLineEdit::textEdited, this, [this](const QString &t) {
        m_choice.setByteDelimiter(t);
        showOptions();
    });
    // The first fill has to come last, since it touches nearly every widget created above.
    showOptions();
}

void frmLogOptions::showOptions()
{
    // Guards against re-entry: should a setter below lead back here, the nested call returns and
    // the outer one finishes the refresh.
    if (m_showing)
        return;
    m_showing = true;
    m_logStandard->setChecked(m_choice.logStandard());
    m_logBusRx->setChecked(m_choice.logBusRx());
    m_logBusTx->setChecked(m_choice.logBusTx());
    m_leadingDummies->setChecked(m_choice.logLeadingDummies());
    // The text is set only when it differs, because setText() moves the cursor to the end. While
    // the operator types in the middle of a marker, m_choice already holds the same text, so the
    // cursor stays put. The two fields below follow the same rule.
    if (m_rxMarker->text() != m_choice.options.RxMarker)
        m_rxMarker->setText(m_choice.options.RxMarker);
    if (m_txMarker->text() != m_choice.options.TxMarker)
        m_txMarker->setText(m_choice.options.TxMarker);
    if (m_delimiter->text() != m_choice.options.ByteDelimiter)
        m_delimiter->setText(m_choice.options.ByteDelimiter);
    // Radio buttons with the same parent exclude each other, so checking one clears the other two.
    m_timeFormat[m_choice.timeFormat()]->setChecked(true);
    // Disabling a field leaves its text and the stored option alone; the marker is back in use as
    // soon as its box is ticked again.
    m_rxMarker->setEnabled(m_choice.rxMarkerEnabled());
    m_lblRxMarker->setEnabled(m_choice.rxMarkerEnabled());
    m_txMarker->setEnabled(m_choice.txMarkerEnabled());
    m_lblTxMarker->setEnabled(m_choice.txMarkerEnabled());
    m_leadingDummies->setEnabled(m_choice.leadingDummiesEnabled());
    m_delimiter->setEnabled(m_choice.delimiterEnabled());
    m_lblDelimiter->setEnabled(m_choice.delimiterEnabled());
    m_preview->setPlainText(m_choice.preview());
    m_showing = false;
}
