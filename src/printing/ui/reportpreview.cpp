/*
 * Shows one stored page at a time in a scroll area, drawn by PreviewPage at a pixel density of the
 * screen's logical DPI times the zoom. setZoom and setPage each update the page widget (its
 * dotsPerInch, or the copied PageRecord it points at), resize it to the page plus its margin,
 * repaint it, and call showState to refresh the toolbar boxes and the Prev/Next buttons. The zoom
 * and page boxes come back in through applyZoomBox and applyPageBox when editing finishes or Enter
 * is pressed. keyPressEvent turns keys into scrolling and passes all other keys on to QDialog.
 */
#include "printing/ui/reportpreview.h"

#include "printing/pagepainter.h"
#include "printing/pagestore.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QtMath>

namespace gb::printing {

namespace {
// Zoom limits in percent for setZoom; at 800 a further Zoom In stays at 800.
constexpr double kMinZoom = 10;
constexpr double kMaxZoom = 800;
// Each zoom step multiplies or divides by this factor, so 100 goes to 125 and then to 156.25.
constexpr double kZoomStep = 1.25;
// Added on each side, so the widget is 1.1 times the page in each direction.
constexpr double kMarginShare = 0.05; // around the page, of its size
} // namespace

// The page at the preview's zoom on a grey desk.
class PreviewPage : public QWidget {
public:
    // The grey Window colour with autofill is what shows as the desk around the white sheet.
    explicit PreviewPage(QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("PreviewPage"));
        setAccessibleName(QStringLiteral("Report page"));
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(128, 128, 128));
        setPalette(p);
    }
    // Not owned: it points at ReportPreview::m_shown. While it is null, nothing is painted.
    const PageRecord *page = nullptr;
    // Screen pixels per paper inch at the current zoom, set by setZoom.
    double dotsPerInch = 96;
    bool centimetres = false;

    // For example, 8.5 x 11 inches at 96 dpi is 816 x 1056 pixels, and with the margins 897.6 x
    // 1161.6, rounded up to 898 x 1162.
    QSize sizeFor(const QSizeF &inches) const {
        const double w = inches.width() * dotsPerInch, h = inches.height() * dotsPerInch;
        return QSize(qCeil(w * (1 + 2 * kMarginShare)), qCeil(h * (1 + 2 * kMarginShare)));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        if (!page)
            return;
        QPainter painter(this);
        const double w = page->paperWidth * dotsPerInch, h = page->paperHeight * dotsPerInch;
        // The margin is a share of each dimension on its own, so it is taller than it is wide on a
        // portrait page.
        const QPointF origin(w * kMarginShare, h * kMarginShare);
        // The shadow, offset by 3 pixels, is drawn first so that the sheet covers all of it but a
        // strip on the right and bottom.
        painter.fillRect(QRectF(origin + QPointF(3, 3), QSizeF(w, h)), QColor(64, 64, 64));
        painter.fillRect(QRectF(origin, QSizeF(w, h)), Qt::white);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The rulers are drawn before the translation, in widget coordinates, because they sit in
        // the margin outside the sheet.
        drawRulers(painter, origin, w, h);
        // From here paintPage draws in page coordinates from the paper's top-left corner, and the
        // clip keeps its output off the desk.
        painter.translate(origin);
        painter.setClipRect(QRectF(0, 0, w, h));
        paintPage(painter, *page, dotsPerInch);
    }

private:
    // Ticks along the top and left edges of the page on the desk: every unit numbered, halves
    // and tenths (centimetres) or eighths (inches) between, as far as they stay apart.
    void drawRulers(QPainter &painter, const QPointF &origin, double w, double h) {
        // unit is pixels per centimetre or per inch; parts is how many steps each unit is divided
        // into.
        const double unit = centimetres ? dotsPerInch / 2.54 : dotsPerInch;
        const int parts = centimetres ? 10 : 8;
        // The rulers live in the smaller margin; with less than 6 pixels there is no room, so none
        // are drawn.
        const double room = qMin(origin.x(), origin.y());
        if (unit <= 0 || room < 6)
            return;
        painter.save();
        painter.setPen(QColor(230, 230, 230));
        QFont small = painter.font();
        // The label font is a third of the margin, clamped to 6 to 11 pixels.
        small.setPixelSize(qBound(6, int(room / 3), 11));
        painter.setFont(small);
        const double step = unit / parts;
        // The fine ticks need at least 4 pixels between them. At 96 dpi in inches the step is 12
        // pixels, so eighths show; in centimetres it is about 3.78, so only the half and whole
        // centimetres are drawn.
        const bool fine = step >= 4;
        for (int axis = 0; axis < 2; ++axis) {
            const double length = axis == 0 ? w : h;
            // The extra half pixel keeps a tick that falls exactly on the far edge from being lost
            // to rounding.
            for (int i = 0; i * step <= length + 0.5; ++i) {
                if (!fine && i % (parts / 2) != 0)
                    continue;
                const double at = i * step;
                const double tick = i % parts == 0         ? room * 0.6
                                    : i % (parts / 2) == 0 ? room * 0.4
                                                           : room * 0.2;
                if (axis == 0)
                    painter.drawLine(QPointF(origin.x() + at, origin.y() - 1),
                                     QPointF(origin.x() + at, origin.y() - 1 - tick));
                else
                    painter.drawLine(QPointF(origin.x() - 1, origin.y() + at),
                                     QPointF(origin.x() - 1 - tick, origin.y() + at));
                // Only whole units after zero get a number, i / parts, placed beside the tick.
                if (i % parts == 0 && i > 0) {
                    const QString n = QString::number(i / parts);
                    if (axis == 0)
                        painter.drawText(QPointF(origin.x() + at + 2, origin.y() - room * 0.45), n);
                    else
                        painter.drawText(QPointF(origin.x() - room * 0.95, origin.y() + at - 2), n);
                }
            }
        }
        painter.restore();
    }
};

ReportPreview::ReportPreview(const PageStore &store, QWidget *parent) : QDialog(parent), m_store(store) {
    setObjectName(QStringLiteral("RptPreviewForm"));
    setWindowTitle(kCaption);
    setAccessibleName(kCaption);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("PreviewBar"));
    // Each action is kept in m_actions so that action() can find it by its visible text later.
    auto add = [&](const QString &text, const QString &name, auto slot) {
        QAction *a = bar->addAction(text);
        a->setObjectName(name);
        a->setToolTip(text);
        connect(a, &QAction::triggered, this, slot);
        m_actions << a;
        return a;
    };
    add(QStringLiteral("Zoom In"), QStringLiteral("ZoomIn"), &ReportPreview::zoomIn);
    add(QStringLiteral("Zoom Out"), QStringLiteral("ZoomOut"), &ReportPreview::zoomOut);
    add(QStringLiteral("Zoom Page Width"), QStringLiteral("ZoomPageWidth"), &ReportPreview::zoomPageWidth);
    add(QStringLiteral("Zoom Whole Page"), QStringLiteral("ZoomWholePage"), &ReportPreview::zoomWholePage);
    bar->addSeparator();
    bar->addWidget(new QLabel(QStringLiteral(" Zoom % "), bar));
    m_zoomBox = new QLineEdit(bar);
    m_zoomBox->setObjectName(QStringLiteral("ZoomPercent"));
    m_zoomBox->setAccessibleName(QStringLiteral("Zoom %"));
    m_zoomBox->setMaximumWidth(70);
    bar->addWidget(m_zoomBox);
    bar->addSeparator();
    add(QStringLiteral("Prev Page"), QStringLiteral("PrevPage"), [this] { setPage(m_page - 1); });
    add(QStringLiteral("Next Page"), QStringLiteral("NextPage"), [this] { setPage(m_page + 1); });
    bar->addWidget(new QLabel(QStringLiteral(" Page # "), bar));
    m_pageBox = new QLineEdit(bar);
    m_pageBox->setObjectName(QStringLiteral("PageNumber"));
    m_pageBox->setAccessibleName(QStringLiteral("Page #"));
    m_pageBox->setMaximumWidth(60);
    bar->addWidget(m_pageBox);
    m_pageLabel = new QLabel(bar);
    m_pageLabel->setObjectName(QStringLiteral("PageOf"));
    m_pageLabel->setAccessibleName(QStringLiteral("Page"));
    m_pageLabel->setMinimumWidth(110);
    m_pageLabel->setAlignment(Qt::AlignCenter);
    bar->addWidget(m_pageLabel);
    bar->addSeparator();
    add(QStringLiteral("Print"), QStringLiteral("Print"), [this] {
        if (printRequested)
            printRequested();
    });
    add(QStringLiteral("Done"), QStringLiteral("Done"), &QDialog::accept);

    m_view = new PreviewPage(this);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("PreviewArea"));
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_scroll, 1);

    connect(m_zoomBox, &QLineEdit::editingFinished, this, &ReportPreview::applyZoomBox);
    connect(m_pageBox, &QLineEdit::editingFinished, this, &ReportPreview::applyPageBox);
    resize(900, 700);
    // The first page is copied into m_shown so that the view points at a member that outlives the
    // call; m_page already starts at 1.
    m_shown = m_store.page(0);
    m_view->page = &m_shown;
    // Besides setting the zoom, this sizes the view and fills the boxes for the first time.
    setZoom(100);
}

ReportPreview::~ReportPreview() {
    // Hiding the window takes the focus from a box, which would apply it to what is half gone.
    m_zoomBox->disconnect(this);
    m_pageBox->disconnect(this);
}

int ReportPreview::pageCount() const {
    return m_store.pageCount();
}

// This is a linear search on the action text, returning nullptr when nothing matches; showState
// depends on the texts given to add above.
QAction *ReportPreview::action(const QString &text) const {
    for (QAction *a : m_actions)
        if (a->text() == text)
            return a;
    return nullptr;
}

QSizeF ReportPreview::pageInches() const {
    // The 0.1 inch floor keeps a zero paper size from giving an empty widget or a division by zero
    // in the zoom-to-fit methods.
    return QSizeF(qMax(0.1, m_shown.paperWidth), qMax(0.1, m_shown.paperHeight));
}

void ReportPreview::setZoom(double percent) {
    m_zoom = qBound(kMinZoom, percent, kMaxZoom);
    // At 100 % the paper is shown at its real size at the screen's logical density.
    m_view->dotsPerInch = logicalDpiX() * m_zoom / 100.0;
    m_view->resize(m_view->sizeFor(pageInches()));
    m_view->update();
    showState();
}

void ReportPreview::zoomIn() {
    setZoom(m_zoom * kZoomStep);
}

void ReportPreview::zoomOut() {
    setZoom(m_zoom / kZoomStep);
}

void ReportPreview::zoomPageWidth() {
    // The 2 pixels keep a horizontal scroll bar from appearing. For example, a 900 pixel viewport
    // and 8.5 inch paper at 96 dpi give 100 * 898 / (8.5 * 1.1 * 96), about 100.04 %.
    const double room = m_scroll->viewport()->width() - 2;
    setZoom(100.0 * room / (pageInches().width() * (1 + 2 * kMarginShare) * logicalDpiX()));
}

void ReportPreview::zoomWholePage() {
    const QSizeF in = pageInches() * (1 + 2 * kMarginShare) * logicalDpiX();
    const double byWidth = (m_scroll->viewport()->width() - 2) / in.width();
    const double byHeight = (m_scroll->viewport()->height() - 2) / in.height();
    // The smaller of the two ratios is used so that both the width and the height fit.
    setZoom(100.0 * qMin(byWidth, byHeight));
}

void ReportPreview::setPage(int page) {
    // Out-of-range and unchanged pages return without calling showState, so Prev at page 1 and
    // Next at the last page do nothing.
    if (page < 1 || page > pageCount() || page == m_page)
        return;
    m_page = page;
    // The store counts pages from 0, while m_page counts from 1.
    m_shown = m_store.page(page - 1);
    // Paper size can differ from page to page, so the view is resized on every change.
    m_view->resize(m_view->sizeFor(pageInches()));
    m_view->update();
    showState();
}

void ReportPreview::setCentimetres(bool on) {
    m_view->centimetres = on;
    // Only the rulers depend on this, so a repaint is enough and no resize is needed.
    m_view->update();
}

bool ReportPreview::centimetres() const {
    return m_view->centimetres;
}

QString ReportPreview::pageText() const {
    return QStringLiteral("Page ") + QString::number(m_page) + QStringLiteral(" of ") +
           QString::number(pageCount());
}

void ReportPreview::showState() {
    // The zoom is shown with one decimal, which is why applyZoomBox ignores changes below 0.05.
    m_zoomBox->setText(QString::number(m_zoom, 'f', 1));
    m_pageBox->setText(QString::number(m_page));
    m_pageLabel->setText(pageText());
    action(QStringLiteral("Prev Page"))->setEnabled(m_page > 1);
    action(QStringLiteral("Next Page"))->setEnabled(m_page < pageCount());
}

void ReportPreview::applyZoomBox() {
    bool ok = false;
    // The text is read in the user's locale first, then in the C locale, so both "125,5" and
    // "125.5" are accepted where a comma is the decimal sign.
    const double v = QLocale().toDouble(m_zoomBox->text(), &ok);
    const double plain = ok ? v : m_zoomBox->text().toDouble(&ok);
    // Text that cannot be read, or a value that is unchanged, puts the current state back into the
    // box.
    if (ok && qAbs(plain - m_zoom) > 0.05)
        setZoom(plain);
    else
        showState();
}

void ReportPreview::applyPageBox() {
    bool ok = false;
    const int v = m_pageBox->text().trimmed().toInt(&ok);
    if (ok && v != m_page)
        setPage(v);
    // This also runs after setPage returns early, so an invalid or out-of-range number is replaced
    // by the current page.
    showState();
}

void ReportPreview::keyPressEvent(QKeyEvent *event) {
    QScrollBar *v = m_scroll->verticalScrollBar();
    QScrollBar *h = m_scroll->horizontalScrollBar();
    // Only Ctrl, Shift and Alt count; other modifiers, such as the keypad flag, are masked out.
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    const bool plainOrCtrl = mods == Qt::NoModifier || mods == Qt::ControlModifier;
    const int pageStep = m_scroll->viewport()->height();
    switch (event->key()) {
    case Qt::Key_PageUp:
        if (plainOrCtrl)
            return v->setValue(v->value() - pageStep);
        break;
    case Qt::Key_PageDown:
        if (plainOrCtrl)
            return v->setValue(v->value() + pageStep);
        break;
    case Qt::Key_Home:
        if (plainOrCtrl)
            return v->setValue(v->minimum());
        break;
    case Qt::Key_End:
        if (plainOrCtrl)
            return v->setValue(v->maximum());
        break;
    case Qt::Key_Up:
        if (plainOrCtrl)
            return v->setValue(v->value() - v->singleStep());
        break;
    case Qt::Key_Down:
        if (plainOrCtrl)
            return v->setValue(v->value() + v->singleStep());
        break;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int sign = event->key() == Qt::Key_Left ? -1 : 1;
        // Ctrl with Left or Right scrolls by one step, and Ctrl+Shift scrolls by a viewport width.
        // Plain Left and Right go on to QDialog.
        if (mods == Qt::ControlModifier)
            return h->setValue(h->value() + sign * h->singleStep());
        if (mods == (Qt::ControlModifier | Qt::ShiftModifier))
            return h->setValue(h->value() + sign * m_scroll->viewport()->width());
        break;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter applies the box being typed in, and does not close the window.
        if (m_zoomBox->hasFocus())
            applyZoomBox();
        else if (m_pageBox->hasFocus())
            applyPageBox();
        // This returns even when neither box has focus, so Enter never reaches QDialog's
        // default-button handling.
        return;
    default: break;
    }
    QDialog::keyPressEvent(event);
}

} // namespace gb::printing
