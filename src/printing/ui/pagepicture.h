#pragma once

#include <QWidget>

namespace gb::printing {

// The small picture of the chosen paper on the dialogs' page tab: a letter or legal page or an
// envelope, upright or turned; nothing for a custom size.
class PagePicture : public QWidget {
    Q_OBJECT
public:
    enum class Paper { None, Letter, Legal, Envelope };
    explicit PagePicture(QWidget *parent = nullptr);
    void set(Paper paper, bool landscape);
    Paper paper() const { return m_paper; }
    bool landscape() const { return m_landscape; }
    QSize sizeHint() const override { return {110, 110}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Paper m_paper = Paper::Letter;
    bool m_landscape = false;
};

} // namespace gb::printing
