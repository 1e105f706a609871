#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace gb::shell {

// A flat button of the book, painted by hand: a black frame, a one-pixel bevel and the caption
// in chosen colours. With StayDown a click leaves it selected (drawn down), and of the buttons
// sharing a parent at most one is selected at a time: the parent remembers which.
class ColorButton : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)
    Q_PROPERTY(QColor bgndColor READ bgndColor WRITE setBgndColor)
    Q_PROPERTY(QColor selTextColor READ selTextColor WRITE setSelTextColor)
    Q_PROPERTY(QColor selBgndColor READ selBgndColor WRITE setSelBgndColor)
    Q_PROPERTY(bool stayDown READ stayDown WRITE setStayDown)
    Q_PROPERTY(bool selected READ selected WRITE setSelected NOTIFY selectedChanged)
    Q_PROPERTY(bool isDefault READ isDefault WRITE setIsDefault)
public:
    static inline const QColor kSilver = QColor(192, 192, 192);
    static inline const QColor kGrey = QColor(128, 128, 128);
    // The dynamic property of the parent that names its selected button.
    static constexpr const char *kSelectedProperty = "gbSelectedColorButton";

    explicit ColorButton(QWidget *parent = nullptr);
    ~ColorButton() override;

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &c) { setColour(m_textColor, c); }
    QColor bgndColor() const { return m_bgndColor; }
    void setBgndColor(const QColor &c) { setColour(m_bgndColor, c); }
    QColor selTextColor() const { return m_selTextColor; }
    void setSelTextColor(const QColor &c) { setColour(m_selTextColor, c); }
    QColor selBgndColor() const { return m_selBgndColor; }
    void setSelBgndColor(const QColor &c) { setColour(m_selBgndColor, c); }
    bool stayDown() const { return m_stayDown; }
    void setStayDown(bool on);
    bool selected() const { return m_selected; }
    // Selecting first unselects the button selected under the same parent.
    void setSelected(bool on);
    bool isDefault() const { return m_isDefault; }
    void setIsDefault(bool on) { m_isDefault = on; }

    // The button that is selected among the children of parent, if any.
    static ColorButton *selectedUnder(const QWidget *parent);

    // Held down by the mouse or the keyboard right now.
    bool isDown() const { return m_down; }
    // Drawn down: held down, or selected while StayDown is set; never while disabled.
    bool isSunken() const { return isEnabled() && (m_down || (m_selected && m_stayDown)); }
    // The colours in use right now.
    QColor currentTextColor() const;
    QColor currentBgndColor() const;

    // What a completed click does: selects the button when StayDown is set, then clicked().
    void click();

    QSize sizeHint() const override { return {75, 25}; }

Q_SIGNALS:
    void clicked();
    void selectedChanged(bool selected);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

    // The frame and the bevel (steps 1 and 2 of the drawing); the caption comes after.
    void paintFace(QPainter &p) const;
    // The caption (step 3); FormattedButton draws columns instead.
    virtual void paintContent(QPainter &p) const;
    // The dotted focus rectangle (step 4).
    void paintFocus(QPainter &p) const;

private:
    void setColour(QColor &member, const QColor &c);
    void setDown(bool down);
    bool isActivationKey(const QKeyEvent *event) const;

    QString m_caption;
    QColor m_textColor = Qt::black;
    QColor m_bgndColor = kSilver;
    QColor m_selTextColor = Qt::black;
    QColor m_selBgndColor = kSilver;
    bool m_stayDown = false;
    bool m_selected = false;
    bool m_isDefault = false;
    bool m_down = false;     // drawn pressed by the mouse or a key
    bool m_tracking = false; // the left button went down on the button and is still held
    int m_heldKey = 0;       // the key that pressed the button, until it comes up
};

} // namespace gb::shell
