#pragma once

#include <QHash>
#include <QWidget>

#include <array>
#include <vector>

class QPushButton;
class QMenu;
class QAction;
class QTimer;
class ucKachel;
class modTagBoxes;
class Windows;

// What a capture box asks of the capture control window.
class TagBoxOwner
{
public:
    virtual ~TagBoxOwner() = default;
    virtual void resetRequest(int box) = 0;
    virtual void ClosedByUser(int box) = 0;
    virtual void showInfo(const QString &text) = 0;
    virtual void bringControlToFront() = 0;
    virtual void saveCaptureSettings() = 0;
    // The program-wide shortcuts; sets the key to 0 when it took it.
    virtual void handleShortcutKey(int &keyCode, int shift) = 0;
};

// A capture box: one tile per listed tag of the capture table (optionally
// only one group), counting per reader filter, highlighting the tiles read.
// Closing it hides it and keeps its tiles and counters.
class frmTagBox : public QWidget
{
    Q_OBJECT

public:
    static constexpr int HiLiteMs = 2000;
    static constexpr int ResizeMs = 50;
    static constexpr qint32 EmptyTileColour = 0x808080;

    frmTagBox(modTagBoxes &tags, TagBoxOwner &owner, int myNumber, Windows *windows = nullptr,
              QWidget *parent = nullptr);
    ~frmTagBox() override;

    int MyNumber() const { return m_myNumber; }
    int anzahlproZeile = 5;
    int hiLiteMode = 2;
    std::array<qint32, 5> readsPerReader{};
    std::array<qint32, 5> tagsPerReader{};
    int lastHiLiteTile = -1;

    void buildDisplay();
    void update();
    void tagGelesen(const QString &serial, qint16 readerNo);
    void Reset();
    void Clear();
    void Resize();

    void setReaderFilter(int r);
    void setGroupFilter(int g);
    void toggleSeparateGroups();
    void toggleShowGroup0AtTop();

    // The timers' actions, public so tests can step them without waiting.
    void removeHiLite();
    void hiLiteTimerFired();
    // What the window's close control does.
    void closedByUser();

    int tileCount() const { return static_cast<int>(m_tiles.size()); }
    ucKachel *tile(int i) const { return m_tiles[static_cast<size_t>(i)]; }
    int listedCount() const { return static_cast<int>(m_listed.size()); }
    bool hiLiteTimerActive() const;
    QString readerButtonCaption(int i) const;
    QPushButton *readerButton(int i) const { return m_readerButtons[static_cast<size_t>(i)]; }
    QAction *separateGroupsAction() const { return m_separateGroups; }
    // The box letter and filters, as the control window shows them as tooltip.
    QString boxCaptionPrefix() const;
    // False when the box had no stored placement: its owner places it.
    bool placementRestored() const { return m_placementRestored; }
    int toolbarHeight() const { return m_toolbarHeight; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildTagListe();
    void buildTagDisplay();
    void setTileCount(int n);
    void updateTile(int k);
    void hiLiteTile(int k);
    void showEmptyTile();
    void showBoxCaption(const QString &text);
    void showReaderButtonCaptions();
    void checkGroupMenu();
    void layoutToolbar();
    void tileHovered(int k);
    qint32 groupColour(int g) const;
    QString placementKey() const;
    int readerFilter() const;
    int groupFilter() const;

    modTagBoxes &m_tags;
    TagBoxOwner &m_owner;
    int m_myNumber;
    std::vector<ucKachel *> m_tiles;
    std::vector<int> m_listed;    // table index per tile, in tile order
    QHash<QString, int> m_tileOf; // serial number -> first tile showing it
    QWidget *m_toolbar;
    QPushButton *m_controlButton;
    std::array<QPushButton *, 5> m_readerButtons{};
    QPushButton *m_resetButton;
    QMenu *m_groupMenu;
    std::array<QAction *, 10> m_groupActions{};
    QAction *m_separateGroups;
    QAction *m_showGroup0AtTop;
    QTimer *m_timerHiLite;
    QTimer *m_timerResize;
    QTimer *m_timerMove;
    bool m_captionsPending = false;
    Windows *m_windows;
    int m_toolbarHeight = 0;
    bool m_placementRestored = false;
};
