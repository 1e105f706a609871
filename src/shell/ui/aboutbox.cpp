/*
 * Builds the About dialog, and in splash mode the same dialog without its OK button, captioned
 * differently. The picture is painted in code rather than loaded from a file. Each widget gets an
 * object name and an accessible name. The fixed size constraint makes the dialog exactly as large
 * as its contents, so it cannot be resized.
 */
#include "shell/ui/aboutbox.h"

#include "app/product.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace gb::shell {

namespace {

// The product's picture: an open book.
QPixmap bookPicture(int size) {
    // Every coordinate is a fraction of size, so the picture scales. At 96 the cover starts at
    // (5.76, 19.2), is 84.48 wide and has a pen of 3; the pages are 37.44 wide with a gap of 2.4
    // between them.
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    p.setPen(QPen(QColor(0x5a, 0x3a, 0x1a), s / 32));
    p.setBrush(QColor(0x8b, 0x5a, 0x2b));
    p.drawRoundedRect(QRectF(s * 0.06, s * 0.2, s * 0.88, s * 0.62), s / 20, s / 20);
    p.setBrush(QColor(0xfb, 0xf7, 0xe8));
    p.setPen(QPen(QColor(0x9a, 0x8c, 0x6a), s / 64));
    p.drawRect(QRectF(s * 0.1, s * 0.24, s * 0.39, s * 0.54));
    p.drawRect(QRectF(s * 0.51, s * 0.24, s * 0.39, s * 0.54));
    p.setPen(QPen(QColor(0x7d, 0x8c, 0xa3), s / 48));
    // Five ruled lines on each page, 0.09 of the size apart, from 0.32 to 0.68 of the height:
    // 30.72 to 65.28 at 96, inside pages that end at 74.88.
    for (int i = 0; i < 5; ++i) {
        const qreal y = s * (0.32 + i * 0.09);
        p.drawLine(QPointF(s * 0.15, y), QPointF(s * 0.44, y));
        p.drawLine(QPointF(s * 0.56, y), QPointF(s * 0.85, y));
    }
    return pm;
}

} // namespace

AboutBox::AboutBox(Mode mode, QWidget *parent) : QDialog(parent) {
    setObjectName(mode == Mode::Splash ? QStringLiteral("SplashBox") : QStringLiteral("AboutBox"));
    setWindowTitle(mode == Mode::Splash ? QStringLiteral("Welcome") : QStringLiteral("About"));
    setAccessibleName(windowTitle());

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("ProgramIcon"));
    picture->setPixmap(bookPicture(96));
    picture->setAccessibleName(QStringLiteral("Gearbook"));

    auto *name = new QLabel(app::product::kFullName, this);
    name->setObjectName(QStringLiteral("ProductName"));
    QFont f = name->font();
    // The name is 1.6 times the label's default point size and bold, so it stands out above the
    // version.
    f.setPointSizeF(f.pointSizeF() * 1.6);
    f.setBold(true);
    name->setFont(f);
    name->setAccessibleName(name->text());

    auto *version = new QLabel(app::product::kVersion, this);
    version->setObjectName(QStringLiteral("Version"));
    version->setAccessibleName(version->text());

    auto *text = new QVBoxLayout;
    text->addStretch();
    text->addWidget(name);
    text->addWidget(version);
    text->addStretch();

    auto *row = new QHBoxLayout;
    row->addWidget(picture);
    row->addSpacing(16);
    row->addLayout(text);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    // Only About mode gets the OK button, which is the default button and accepts the dialog; the
    // splash has no button of its own.
    if (mode == Mode::About) {
        m_ok = new QPushButton(QStringLiteral("OK"), this);
        m_ok->setObjectName(QStringLiteral("OKButton"));
        m_ok->setAccessibleName(QStringLiteral("OK"));
        m_ok->setDefault(true);
        connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(m_ok);
        layout->addLayout(buttons);
    }
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace gb::shell
