#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace gb::app {

// A painted gauge: a sunken well holding a bar shaded up to a percentage, with the percentage
// (or a caption) written across it. Wider than high it fills from the left, else from the top.
// It takes no input.
class PercentGauge : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int percentShaded READ percentShaded WRITE setPercentShaded)
    Q_PROPERTY(QColor percentColor READ percentColor WRITE setPercentColor)
    Q_PROPERTY(bool showPercent READ showPercent WRITE setShowPercent)
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
public:
    static inline const QColor kGrey = QColor(128, 128, 128);

    explicit PercentGauge(QWidget *parent = nullptr);

    int percentShaded() const { return m_percent; }
    // Below 0 is kept as 0, above 100 as 100.
    void setPercentShaded(int percent);
    QColor percentColor() const { return m_color; }
    void setPercentColor(const QColor &color);
    bool showPercent() const { return m_showPercent; }
    void setShowPercent(bool on);
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);

    // The text written across the gauge: "<percent>%", or the caption when ShowPercent is off.
    QString displayText() const;
    // Where the shaded part ends: pixels from the left (from the top when vertical).
    int boundary() const;
    bool isHorizontal() const { return width() >= height(); }

    QSize sizeHint() const override { return {90, 20}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void textChanged();

    int m_percent = 0;
    QColor m_color = Qt::red;
    bool m_showPercent = true;
    QString m_caption;
};

} // namespace gb::app
