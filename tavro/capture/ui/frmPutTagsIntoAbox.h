#pragma once

#include "CaptureSink.h"
#include "frmTagBox.h"
#include "modTagBoxes.h"

#include <QMainWindow>

#include <array>
#include <functional>

class CIniFile;
class CSender;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;
class Windows;

// The tag capture control window: the list of expected tags with their
// groups and captions, the five capture boxes A to E and their layout. While
// it is open, every listed tag the data window shows is counted and passed
// to the visible boxes.
class frmPutTagsIntoAbox : public QMainWindow, public TagBoxOwner, public TagReadListener
{
    Q_OBJECT

public:
    static constexpr int TagsPerRowDebounceMs = 1000;
    static constexpr int BoxCount = 5;
    // Each further box placed by the program opens this much lower.
    static constexpr int BoxCascadeStep = 30;

    struct Services
    {
        // The serial numbers shown in the data window, in their list order.
        std::function<QStringList()> dataWindowSerials;
        // Asks whether to reload the last list; true for "Yes".
        std::function<bool(const QString &question)> askReload;
        // Shows a message (the refused list file).
        std::function<void(const QString &text)> showMessage;
        // Shows a help text (information icon); a message box when not set.
        std::function<void(const QString &text)> showInfo;
        QString versionText; // GeneratorVersion of saved lists
        // The program-wide shortcut handler: every key pressed in the control
        // window or a box passes it first; it sets the key to 0 to consume it.
        std::function<void(int &keyCode, int shift)> handleShortcutKey;
        // Window placement between runs; none in tests.
        Windows *windows = nullptr;
    };

    frmPutTagsIntoAbox(modTagBoxes &tags, CIniFile &ini, CSender *broadcaster, Services services,
                       QWidget *parent = nullptr);
    ~frmPutTagsIntoAbox() override;

    // TagReadListener
    void tagGelesen(const QString &serial, qint16 readerNo) override;
    // TagBoxOwner
    void resetRequest(int box) override;
    void ClosedByUser(int box) override;
    void showInfo(const QString &text) override;
    void bringControlToFront() override;
    void saveCaptureSettings() override;
    void handleShortcutKey(int &keyCode, int shift) override;

    frmTagBox *box(int i) const { return m_boxes[static_cast<size_t>(i)]; }
    QPushButton *boxButton(int i) const { return m_boxButtons[static_cast<size_t>(i)]; }
    QTreeWidget *tagList() const { return m_list; }
    QComboBox *tagsPerRowList() const { return m_tagsPerRow; }
    QComboBox *hiLiteList() const { return m_hiLite; }
    QCheckBox *groupColourCheck() const { return m_backStyle; }
    QPushButton *groupButton(int g) const { return m_groupButtons[static_cast<size_t>(g)]; }
    QGroupBox *listFrame() const { return m_listFrame; }

    // The list as the capture table is built from it.
    std::vector<modTagBoxes::ListedTag> listedTags() const;
    void setListedTags(const std::vector<modTagBoxes::ListedTag> &list);
    void buildCaptureTable();

    void showBox(int i);
    void buildBoxesFromList();
    void assignGroup(int g);
    void assignCaption(const QString &caption);
    void addFromDataWindow();
    void autoindexSelected();
    void removeSelected();
    void tagsPerRowTimerFired();
    bool isTagsPerRowTimerActive() const;
    // Closed: the settings and placement are saved, nothing is counted, the
    // boxes are gone. A closed window is not shown again.
    bool isUnloaded() const { return m_unloaded; }

    // List files: true when refused.
    bool loadTagList(const QString &path);
    QString saveTagList(const QString &path, const QString &comment);
    void saveTagListAs(const QString &chosenPath);
    void openTagList(const QString &path);
    void offerTagListReload();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPushButton *helpButton(const QString &text);
    void showMessage(const QString &text);
    void updateListCaption();
    void paintGroupButton(int g);
    void onBroadcast(qint16 code);
    void setButtonQuietly(QPushButton *button, bool checked);
    void unload();
    // Puts box `i`, which has no stored placement, beside this window.
    void placeBeside(QWidget *box, int i) const;

    modTagBoxes &m_tags;
    CIniFile &m_ini;
    CSender *m_broadcaster;
    Services m_services;
    std::array<frmTagBox *, BoxCount> m_boxes{};
    std::array<QPushButton *, BoxCount> m_boxButtons{};
    std::array<QPushButton *, 10> m_groupButtons{};
    QTreeWidget *m_list;
    QGroupBox *m_listFrame;
    QLineEdit *m_txtNo;
    QComboBox *m_tagsPerRow;
    QComboBox *m_hiLite;
    QCheckBox *m_backStyle;
    QTimer *m_timerTagsPerRow;
    bool m_quiet = false; // program-made changes run no click action
    bool m_sortDescending = true;
    bool m_unloaded = false;
    // Boxes made before this window showed, to be placed beside it.
    std::array<bool, BoxCount> m_unplacedBoxes{};
};
