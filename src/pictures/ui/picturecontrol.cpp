/*
 * Draws a record picture scaled to fit inside a sunken panel, with an optional tool bar and a
 * context menu for clearing or loading it. setPicture is the single way the bytes change: it
 * decodes them, drops the cached scaled pixmap and emits changed(). Painting rebuilds that cache
 * only when the target size in device pixels changes. Read-only mode disables every command, and
 * loadFromFile also refuses it.
 */
#include "pictures/ui/picturecontrol.h"

#include "app/prompt.h"
#include "pictures/picturebytes.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QToolButton>
#include <qdrawutil.h>

namespace gb::pictures {

namespace {

constexpr int kPanelLine = 2; // the sunken edge

} // namespace

// The default chooser opens the prompt's file dialog; m_chooser can be replaced, and an empty one
// makes loading do nothing.
PictureControl::PictureControl(QWidget *parent) : QWidget(parent), m_chooser(&chooseWithDialog) {
    setObjectName(QStringLiteral("DbMultiImgControl"));
    setFocusPolicy(Qt::StrongFocus);
    // Opaque painting holds because paintEvent fills the whole panel and the tool bar fills its
    // own background.
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_toolBar = new QWidget(this);
    m_toolBar->setObjectName(QStringLiteral("toolBar"));
    m_toolBar->setAccessibleName(QStringLiteral("Picture Tool Bar"));
    m_toolBar->setAutoFillBackground(true);
    auto *layout = new QHBoxLayout(m_toolBar);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(1);
    m_clearButton =
        addToolButton(QStringLiteral("clear"), kClearHint, style()->standardIcon(QStyle::SP_TrashIcon));
    m_loadButton =
        addToolButton(QStringLiteral("load"), kLoadHint, style()->standardIcon(QStyle::SP_DialogOpenButton));
    layout->addStretch();

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("pictureMenu"));
    m_clearAction = m_menu->addAction(kClearItem);
    m_loadAction = m_menu->addAction(kLoadItem);

    connect(m_clearButton, &QToolButton::clicked, this, &PictureControl::clear);
    connect(m_clearAction, &QAction::triggered, this, &PictureControl::clear);
    connect(m_loadButton, &QToolButton::clicked, this, [this] { loadFromFile(); });
    connect(m_loadAction, &QAction::triggered, this, [this] { loadFromFile(); });

    resize(sizeHint());
    layoutToolBar();
    updateCommands();
}

PictureControl::~PictureControl() = default;

QToolButton *PictureControl::addToolButton(const QString &name, const QString &hint, const QIcon &icon) {
    auto *b = new QToolButton(m_toolBar);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(true);
    // Buttons are two pixels smaller than the bar so they fit inside its one-pixel layout margins.
    b->setFixedSize(kToolBarHeight - 2, kToolBarHeight - 2);
    // The hint text stands in when the style offers no icon.
    if (icon.isNull())
        b->setText(hint);
    else
        b->setIcon(icon);
    m_toolBar->layout()->addWidget(b);
    return b;
}

void PictureControl::setPicture(const QByteArray &bytes) {
    // Equal bytes change nothing: there is no repaint and no changed() signal, so clearing an
    // empty control emits nothing.
    if (bytes == m_bytes)
        return;
    m_bytes = bytes;
    m_image = decodePicture(bytes);
    // The scaled pixmap is emptied so the next paint scales the new image.
    m_scaled = QPixmap();
    update();
    Q_EMIT changed();
}

void PictureControl::clear() {
    setPicture(QByteArray());
}

QString PictureControl::chooseWithDialog(QWidget *parent, const QString &title, const QString &filter) {
    Q_UNUSED(parent) // the prompt's chooser opens over the active window
    return prompt().chooseFileToOpen(title, filter);
}

bool PictureControl::loadFromFile() {
    // It returns false with no message when the control is read-only, has no chooser, or the
    // chooser was cancelled with an empty path.
    if (m_readOnly || !m_chooser)
        return false;
    const QString path = m_chooser(this, kLoadTitle, kLoadFilter);
    if (path.isEmpty())
        return false;
    return loadFile(path);
}

bool PictureControl::loadFile(const QString &path) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QByteArray bytes = readPictureFile(path);
    // The wait cursor is restored before any error prompt so the prompt is not shown under it.
    QApplication::restoreOverrideCursor();
    if (bytes.isEmpty()) {
        prompt().error(cannotLoadMessage(QDir::toNativeSeparators(path)));
        return false;
    }
    setPicture(bytes);
    return true;
}

void PictureControl::setReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    updateCommands();
}

void PictureControl::updateCommands() {
    m_clearButton->setEnabled(!m_readOnly);
    m_loadButton->setEnabled(!m_readOnly);
    m_clearAction->setEnabled(!m_readOnly);
    m_loadAction->setEnabled(!m_readOnly);
}

void PictureControl::setToolBarVisible(bool visible) {
    m_toolBarSwitch = visible;
    layoutToolBar();
}

bool PictureControl::isToolBarShown() const {
    // The tool bar is shown only when it is switched on and the control is at least
    // kMinToolBarWidth wide. A narrow control hides it even when it is switched on.
    return m_toolBarSwitch && width() >= kMinToolBarWidth;
}

void PictureControl::setKeyboardStop(bool on) {
    setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus);
}

void PictureControl::layoutToolBar() {
    const bool shown = isToolBarShown();
    // The bar sits across the bottom kToolBarHeight pixels, the same strip panelRect takes off.
    if (shown)
        m_toolBar->setGeometry(0, height() - kToolBarHeight, width(), kToolBarHeight);
    m_toolBar->setVisible(shown);
    // The panel size may have changed, so the cached pixmap is dropped.
    m_scaled = QPixmap();
    update();
}

QRect PictureControl::panelRect() const {
    QRect r = rect();
    if (isToolBarShown())
        r.setBottom(r.bottom() - kToolBarHeight);
    return r;
}

QRect PictureControl::imageRect() const {
    if (m_image.isNull())
        return {};
    const QRect inner = panelRect().adjusted(kPanelLine, kPanelLine, -kPanelLine, -kPanelLine);
    if (inner.isEmpty())
        return {};
    // The image is fitted to the panel inside its edge, keeps its aspect ratio, and is at least
    // 1x1. It is then centred. For example, a 400x200 image in a 100x100 inner area becomes
    // 100x50, placed 25 pixels down from the top.
    QSize size = m_image.size().scaled(inner.size(), Qt::KeepAspectRatio);
    size = size.expandedTo(QSize(1, 1));
    return {inner.left() + (inner.width() - size.width()) / 2,
            inner.top() + (inner.height() - size.height()) / 2, size.width(), size.height()};
}

void PictureControl::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const QRect panel = panelRect();
    p.fillRect(panel, kBackground);
    qDrawShadePanel(&p, panel, palette(), /*sunken=*/true, kPanelLine);
    const QRect target = imageRect();
    if (!target.isEmpty()) {
        const qreal ratio = devicePixelRatioF();
        // The pixmap is built at device-pixel size. For example, a 100x50 target at ratio 2 scales
        // the image to 200x100, and setting the ratio keeps it drawn at 100x50.
        const QSize pixels = target.size() * ratio;
        if (m_scaled.isNull() || m_scaled.size() != pixels) {
            m_scaled =
                QPixmap::fromImage(m_image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            m_scaled.setDevicePixelRatio(ratio);
        }
        p.drawPixmap(target.topLeft(), m_scaled);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // The focus frame sits one pixel inside the sunken edge.
        focus.rect = panel.adjusted(kPanelLine + 1, kPanelLine + 1, -kPanelLine - 1, -kPanelLine - 1);
        focus.backgroundColor = kBackground;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

void PictureControl::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutToolBar();
}

void PictureControl::contextMenuEvent(QContextMenuEvent *event) {
    // The menu's actions are brought in line with read-only mode before it opens.
    updateCommands();
    m_menu->popup(event->globalPos());
    event->accept();
}

void PictureControl::focusInEvent(QFocusEvent *event) {
    QWidget::focusInEvent(event);
    // A repaint on gaining or losing focus draws or removes the focus frame.
    update();
}

void PictureControl::focusOutEvent(QFocusEvent *event) {
    QWidget::focusOutEvent(event);
    update();
}

} // namespace gb::pictures
