/*
 * Lists the measurements of a reader test, shows a circling dot while it runs and writes the
 * result to the log file on request. Start and fertig bracket a test: the first sets title and
 * animation going, the second stops the animation and enables the buttons for saving and for a new
 * test. Entries go into the log model and the list widget side by side, and the saved text is
 * built from the model. The main window stays disabled from this window's construction to its
 * destruction.
 */
#include "frmReaderTest.h"

#include "ZubMeasurementRecord.h"
#include "frmLogSuccess.h"

#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// One frame of the animation: a dot running round a circle.
QPixmap framePicture(int frame)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::darkGray, 2));
    p.drawEllipse(4, 4, 24, 24);
    // The circle has its centre at (16, 16) and radius 12, so the dots sit at the top, right,
    // bottom and left in turn. The index is not checked here and must be 0 to 3, which the modulo
    // in nextFrame ensures.
    static constexpr QPoint Dots[frmReaderTest::AnimationFrames] = {
        {16, 4}, {28, 16}, {16, 28}, {4, 16}};
    p.setBrush(Qt::red);
    p.setPen(Qt::NoPen);
    p.drawEllipse(Dots[frame], 5, 5);
    return pixmap;
}

} // namespace

frmReaderTest::frmReaderTest(Services services, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("frmReaderTest"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(QStringLiteral("READ TEST"));

    auto *layout = new QHBoxLayout(this);
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Picture1"));
    auto *panelLayout = new QVBoxLayout(panel);
    m_picture = new QLabel(panel);
    m_picture->setFixedSize(32, 32);
    m_save = new QPushButton(QStringLiteral("Saveto &LogFile"), panel);
    m_save->setObjectName(QStringLiteral("cmdSaveToLog"));
    // Saving and the new test stay locked until fertig. The constructor starts no test, so the
    // first one needs a call of Start from outside.
    m_save->setEnabled(false);
    m_newTest = new QPushButton(QStringLiteral("&Start New Test"), panel);
    m_newTest->setObjectName(QStringLiteral("cmdNewTest"));
    m_newTest->setEnabled(false);
    m_clear = new QPushButton(QStringLiteral("&Clear Window"), panel);
    m_clear->setObjectName(QStringLiteral("Command1"));
    m_clear->setToolTip(QStringLiteral("clear list"));
    panelLayout->addWidget(m_picture);
    panelLayout->addStretch();
    panelLayout->addWidget(m_save);
    panelLayout->addWidget(m_newTest);
    panelLayout->addWidget(m_clear);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(13.5);
    m_list->setFont(font);
    layout->addWidget(panel);
    layout->addWidget(m_list, 1);
    resize(640, 400);

    m_timer = new QTimer(this);
    m_timer->setInterval(AnimationMs);
    connect(m_timer, &QTimer::timeout, this, &frmReaderTest::nextFrame);
    // Start does not touch the buttons, so they are locked here, which keeps a second test or a
    // save from coming in before fertig.
    connect(m_newTest, &QPushButton::clicked, this, [this] {
        if (m_services.sendReaderTest)
            m_services.sendReaderTest();
        Start();
        m_newTest->setEnabled(false);
        m_save->setEnabled(false);
    });
    connect(m_clear, &QPushButton::clicked, this, [this] {
        m_log.clear();
        showList();
    });
    connect(m_save, &QPushButton::clicked, this, [this] { saveToLogFile(true); });
    // The window has no parent: a window owned by a disabled one could not
    // be used.
    if (m_services.mainWindow)
        m_services.mainWindow->setEnabled(false);
}

frmReaderTest::~frmReaderTest()
{
    // Enabled first, since a disabled window cannot take the activation. The pointer is not owned:
    // the main window must outlive this one.
    if (QWidget *main = m_services.mainWindow) {
        main->setEnabled(true);
        main->raise();
        main->activateWindow();
    }
    // The members still exist while directly connected slots run, but the object is gone soon
    // after, so receivers must drop their pointers to it.
    emit unloaded();
}

void frmReaderTest::Start()
{
    setWindowTitle(QStringLiteral("READER TEST RUNNING..."));
    m_timer->start();
}

void frmReaderTest::fertig()
{
    setWindowTitle(QStringLiteral("reader test complete"));
    m_timer->stop();
    // Back to -1, so that the next test's first tick gives (-1 + 1) % 4 = 0, the dot at the top.
    m_frame = -1;
    m_picture->clear();
    m_newTest->setEnabled(true);
    m_save->setEnabled(true);
}

void frmReaderTest::nextFrame()
{
    // Four frames at 250 ms each make one round per second.
    m_frame = (m_frame + 1) % AnimationFrames;
    m_picture->setPixmap(framePicture(m_frame));
}

void frmReaderTest::addItem(const QString &text)
{
    m_log.addItem(text);
    // The check comes before the append, so the widget settles at ListLimit + 1 rows: from there
    // on one row goes for each that comes. takeItem gives up ownership, hence the delete.
    if (m_list->count() > ReaderTestLog::ListLimit)
        delete m_list->takeItem(0);
    m_list->addItem(text);
    m_list->setCurrentRow(m_list->count() - 1);
}

void frmReaderTest::addZubMessung()
{
    if (!m_services.measurement)
        return;
    // The record is read at the moment of the call, so it must already hold the new measurement.
    m_log.addMeasurement(*m_services.measurement);
    // The log added the line; the list follows it.
    if (m_list->count() > ReaderTestLog::ListLimit)
        delete m_list->takeItem(0);
    // constLast needs a non-empty list, so this relies on addMeasurement having left its line in
    // the log.
    m_list->addItem(m_log.lines().constLast());
    m_list->setCurrentRow(m_list->count() - 1);
}

void frmReaderTest::showList()
{
    m_list->clear();
    m_list->addItems(m_log.lines());
}

void frmReaderTest::saveToLogFile(bool always)
{
    Q_UNUSED(always);
    const QString prompt = QStringLiteral("Enter comment for the new entry and press Enter.\r\n");
    const QString title = QStringLiteral("write logfile entry");
    // No value means cancelled and ends the save; a comment left blank but confirmed still writes
    // the entry.
    std::optional<QString> comment;
    if (m_services.askComment) {
        comment = m_services.askComment(prompt, title);
    } else {
        bool ok = false;
        const QString text =
            QInputDialog::getText(this, title, prompt.trimmed(), QLineEdit::Normal, QString(), &ok);
        if (ok)
            comment = text;
    }
    if (!comment)
        return;
    const QString entry =
        m_log.logEntry(m_services.now ? m_services.now() : QString(), *comment,
                       m_services.lastSerialNumber ? m_services.lastSerialNumber() : QString());
    const QString path = m_services.appendToLogFile ? m_services.appendToLogFile(entry) : QString();
    // If this callback is not set, the notice is shown.
    if (m_services.logSuccessWanted && !m_services.logSuccessWanted())
        return;
    frmLogSuccess notice(this);
    notice.setText(m_log.successText(path));
    // Blocks until the notice is closed; only then can its answer be read.
    notice.exec();
    if (notice.dontShowAgain() && m_services.logSuccessOff)
        m_services.logSuccessOff();
}

void frmReaderTest::keyPressEvent(QKeyEvent *event)
{
    // F7 empties model and widget together and goes no further. Other keys reach QDialog, where
    // Esc closes the window.
    if (event->key() == Qt::Key_F7) {
        m_log.clearList();
        m_list->clear();
        return;
    }
    QDialog::keyPressEvent(event);
}
