#pragma once

#include <QPushButton>
#include <QToolButton>

class QTimer;

namespace gb::shell {

// Buttons whose caption turns red while the mouse is over them (and they are enabled).

class HotButton : public QPushButton {
    Q_OBJECT
public:
    static constexpr int kRecheckMs = 500;

    explicit HotButton(QWidget *parent = nullptr);
    explicit HotButton(const QString &text, QWidget *parent = nullptr);

    bool isHot() const { return m_hot; }
    void setHot(bool hot);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void init();
    // Half a second after lighting up: a leave that went unnoticed turns it black again.
    void recheck();

    bool m_hot = false;
    QTimer *m_recheck = nullptr;
};

class HotSpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit HotSpeedButton(QWidget *parent = nullptr);

    bool isHot() const { return m_hot; }
    void setHot(bool hot);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool m_hot = false;
};

} // namespace gb::shell
