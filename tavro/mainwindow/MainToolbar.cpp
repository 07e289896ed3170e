#include "MainToolbar.h"

#include "CommandTable.h"
#include "ProgramTitle.h"
#include "StandardIcons.h"
#include "UiStateModel.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QIconEngine>
#include <QLabel>
#include <QLinearGradient>
#include <QMainWindow>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPointer>
#include <QStyle>
#include <QToolButton>

#include <optional>

namespace {

constexpr int LockBlockImage = 11;

// A padlock, drawn here: the styles outside Windows have no shield picture
// for "lock block".
QIcon padlockIcon()
{
    const int side = MainToolbar::LargeIcon;
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor metal(90, 90, 100);
    p.setPen(QPen(metal, side / 10.0));
    p.setBrush(Qt::NoBrush);
    const QRectF shackle(side * 0.3, side * 0.1, side * 0.4, side * 0.5);
    p.drawArc(shackle, 0, 180 * 16);
    p.drawLine(shackle.topLeft() + QPointF(0, shackle.height() / 2),
               QPointF(shackle.left(), side * 0.45));
    p.drawLine(shackle.topRight() + QPointF(0, shackle.height() / 2),
               QPointF(shackle.right(), side * 0.45));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 160, 40));
    p.drawRoundedRect(QRectF(side * 0.18, side * 0.45, side * 0.64, side * 0.45), 3, 3);
    p.setBrush(metal);
    p.drawEllipse(QPointF(side * 0.5, side * 0.65), side * 0.06, side * 0.06);
    return QIcon(pixmap);
}

// The pictures are our own: standard icons of the style by image number.
constexpr QStyle::StandardPixmap kImages[] = {
    QStyle::SP_MediaPlay,              // 1 trigger on
    QStyle::SP_MediaStop,              // 2 trigger off
    QStyle::SP_MessageBoxInformation,  // 3 version
    QStyle::SP_FileDialogInfoView,     // 4 status
    QStyle::SP_FileDialogDetailedView, // 5 configuration
    QStyle::SP_MediaVolume,            // 6 noise monitor
    QStyle::SP_FileDialogListView,     // 7 inventory
    QStyle::SP_DialogYesButton,        // 8 RF on
    QStyle::SP_DialogNoButton,         // 9 RF off
    QStyle::SP_BrowserReload,          // 10 RF reset
    QStyle::SP_VistaShield,            // 11 lock block
    QStyle::SP_ArrowDown,              // 12 read
    QStyle::SP_ArrowUp,                // 13 write
    QStyle::SP_ComputerIcon,           // 14 kelvo
    QStyle::SP_MediaSeekForward,       // 15 poll
    QStyle::SP_ArrowRight,             // 16 write EPC
    QStyle::SP_ArrowLeft,              // 17 read EPC
    QStyle::SP_DesktopIcon,            // 18 stelvane
    QStyle::SP_FileDialogContentsView, // 19 detect
};

// The style's picture for `image` as the style gives it (its files are
// decoded when first drawn); the lock falls back to the padlock drawn here.
QIcon styleImage(QStyle *style, int image)
{
    if (image < 1 || image > int(std::size(kImages)))
        return {};
    const QIcon icon = standardicons::icon(style, kImages[image - 1]);
    if (icon.isNull() && image == LockBlockImage)
        return padlockIcon();
    return icon;
}

// A picture the style has only small is scaled up, so every button shows
// one size and its label sits on the same line.
QIcon scaledUp(QIcon icon)
{
    const int large = MainToolbar::LargeIcon;
    const QPixmap best = icon.pixmap(QSize(large, large));
    if (!best.isNull() && best.width() < large)
        icon.addPixmap(best.scaled(large, large, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return icon;
}

QIcon imageIcon(QStyle *style, int image)
{
    return scaledUp(styleImage(style, image));
}

// Qt's own styles carry a picture file of their own for every standard
// pixmap of the image list but the shield, so with one of them every image
// has a picture: the padlock stands in for a missing shield.
bool styleHasEveryImage(const QStyle *style)
{
    if (!style)
        return false;
    const char *name = style->metaObject()->className();
    return qstrcmp(name, "QFusionStyle") == 0 || qstrcmp(name, "QWindowsStyle") == 0;
}

// A button's picture, made from the style's image files when it is first
// drawn or asked for: decoding them costs more than the rest of the
// toolbar, and the toolbar first draws after the start's first command.
// Whether there is a picture at all decides how the button lays out (a
// button without one shows its text only), and the toolbar's first layout
// asks it of every shown button before the start's first command. Where the
// answer is known (the lock, Qt's own styles) it is given without asking the
// style, whose icon decodes every size of its picture files; else the
// style's icon is made to tell.
class ButtonPictureEngine : public QIconEngine
{
public:
    ButtonPictureEngine(QStyle *style, int image)
        : m_style(style)
        , m_image(image)
    {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        made().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return made().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        return made().pixmap(size / scale, scale, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return made().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return made().availableSizes(mode, state);
    }
    bool isNull() override
    {
        if (!m_source && (m_image == LockBlockImage || styleHasEveryImage(style())))
            return false;
        return source().isNull();
    }
    QString key() const override { return QStringLiteral("tavroButtonPicture"); }
    QIconEngine *clone() const override { return new ButtonPictureEngine(*this); }

private:
    QStyle *style() const { return m_style ? m_style.data() : QApplication::style(); }
    const QIcon &source()
    {
        if (!m_source)
            m_source = styleImage(style(), m_image);
        return *m_source;
    }
    const QIcon &made()
    {
        if (!m_made)
            m_made = scaledUp(source());
        return *m_made;
    }

    QPointer<QStyle> m_style;
    int m_image;
    std::optional<QIcon> m_source;
    std::optional<QIcon> m_made;
};

QIcon buttonIcon(QStyle *style, int image)
{
    if (image < 1 || image > int(std::size(kImages)))
        return {};
    return QIcon(new ButtonPictureEngine(style, image));
}

// The image numbers of the pictures other windows take by name.
constexpr struct
{
    const char *name;
    int image;
} NamedImages[] = {
    {"lockblock", 11}, {"read", 12}, {"write", 13}, {"writeEPC", 16}, {"readEPC", 17},
};

// The logo strip at the right end: the left logo, a filler behind it up to
// the right logo, the right logo.
class ToolbarLogo : public QWidget
{
public:
    explicit ToolbarLogo(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("PicToolbarLogo"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        setMinimumWidth(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QLinearGradient filler(rect().topLeft(), rect().topRight());
        filler.setColorAt(0, palette().window().color());
        filler.setColorAt(1, palette().highlight().color().lighter(170));
        p.fillRect(rect(), filler);
        QFont f = font();
        f.setBold(true);
        f.setPixelSize(qMax(8, height() / 2));
        p.setFont(f);
        p.setPen(palette().highlight().color());
        p.drawText(rect().adjusted(0, 0, -8, 0), Qt::AlignRight | Qt::AlignVCenter, programTitle());
    }
};

} // namespace

MainToolbar::MainToolbar(QMainWindow &window, CommandTable &commands)
    : QToolBar(QStringLiteral("Toolbar"), &window)
    , m_window(window)
    , m_commands(commands)
{
    setObjectName(QStringLiteral("Toolbar1"));
    setMovable(false);
    for (const ToolbarModel::Command &c : ToolbarModel::commands()) {
        const QString key = QLatin1String(c.key);
        QAction *a = addAction(QLatin1String(c.caption));
        a->setObjectName(key);
        a->setToolTip(QLatin1String(c.toolTip));
        a->setData(QLatin1String(c.caption)); // the Tag: the caption shown with captions on
        a->setProperty("image", c.image);
        if (key == QStringLiteral("noisemon"))
            a->setCheckable(true); // pressed while the noise monitor is open
        connect(a, &QAction::triggered, this, [this, key] { m_commands.run(key); });
        m_buttons.insert(key, a);
        if (c.separatorAfter)
            addSeparator();
    }
    m_logo = new ToolbarLogo(this);
    m_logoAction = addWidget(m_logo);
    m_logoAction->setObjectName(QLatin1String(ToolbarModel::LogoKey));
    auto *dummy = new QWidget(this);
    dummy->setFixedWidth(4);
    m_dummyAction = addWidget(dummy);
    m_dummyAction->setObjectName(QLatin1String(ToolbarModel::RightDummyKey));
    window.addToolBar(Qt::TopToolBarArea, this);
    // Hidden until the toolbar is applied.
    hide();
}

QIcon MainToolbar::image(const QString &name)
{
    for (const auto &named : NamedImages)
        if (name == QLatin1String(named.name))
            return picture(QApplication::style(), named.image);
    return {};
}

QIcon MainToolbar::picture(QStyle *style, int image)
{
    return imageIcon(style, image);
}

QIcon MainToolbar::buttonPicture(const QString &key)
{
    QAction *a = m_buttons.value(key);
    if (!a)
        return {};
    if (!m_pictured.contains(a)) {
        a->setIcon(buttonIcon(style(), a->property("image").toInt()));
        m_pictured.insert(a);
    }
    return a->icon();
}

QRect MainToolbar::configurationRect() const
{
    QAction *a = m_buttons.value(QStringLiteral("configuration"));
    if (!a || !a->isVisible())
        return {};
    QWidget *w = widgetForAction(a);
    return w ? w->geometry() : QRect();
}

void MainToolbar::contextMenuEvent(QContextMenuEvent *event)
{
    if (onRightClick)
        onRightClick(event->pos());
    event->accept();
}

void MainToolbar::updateEnabled(const QString &key)
{
    QAction *a = m_buttons.value(key);
    const bool present = m_commands.available(key);
    a->setEnabled(m_ruleEnabled.value(key, true) && present);
    const ToolbarModel::Command *c = ToolbarModel::byKey(key);
    a->setToolTip(present ? QLatin1String(c->toolTip)
                          : QLatin1String(c->toolTip) + QStringLiteral(" (") +
                                QLatin1String(CommandTable::NotAvailableTip) + u')');
}

void MainToolbar::refreshAvailability()
{
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
        updateEnabled(it.key());
}

void MainToolbar::apply(const UiStateModel &model)
{
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) {
        const ItemState s = model.button(it.key());
        it.value()->setVisible(s.visible);
        m_ruleEnabled.insert(it.key(), s.enabled);
        updateEnabled(it.key());
    }
    m_logoAction->setVisible(model.button(QLatin1String(ToolbarModel::LogoKey)).visible);
    m_dummyAction->setVisible(model.button(QLatin1String(ToolbarModel::RightDummyKey)).visible);

    if (!model.toolbarVisible()) {
        hide();
        return;
    }
    setToolButtonStyle(model.captionsShown() ? Qt::ToolButtonTextUnderIcon
                                             : Qt::ToolButtonIconOnly);
    // Images are given again only when the image list changes, each when
    // its button shows: a picture decodes the style's image files, and at
    // start most buttons are hidden.
    const int list = model.largeIcons() ? 1 : 0;
    if (list != m_image) {
        m_image = list;
        setIconSize(QSize(list ? LargeIcon : SmallIcon, list ? LargeIcon : SmallIcon));
        m_pictured.clear();
    }
    for (QAction *a : std::as_const(m_buttons))
        if (a->isVisible() && !m_pictured.contains(a)) {
            a->setIcon(buttonIcon(style(), a->property("image").toInt()));
            m_pictured.insert(a);
        }
    Qt::ToolBarArea area = Qt::TopToolBarArea;
    switch (model.dockEdge()) {
    case ToolbarModel::AlignBottom:
        area = Qt::BottomToolBarArea;
        break;
    case ToolbarModel::AlignLeft:
        area = Qt::LeftToolBarArea;
        break;
    case ToolbarModel::AlignRight:
        area = Qt::RightToolBarArea;
        break;
    default:
        break;
    }
    if (m_window.toolBarArea(this) != area)
        m_window.addToolBar(area, this);
    show();
}
