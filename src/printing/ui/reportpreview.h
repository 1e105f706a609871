#pragma once

#include "printing/pagerecord.h"

#include <QDialog>
#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QScrollArea;

namespace gb::printing {

class PageStore;
class PreviewPage;

// The report's pages on the screen: zoom in and out, to the page width or the whole page,
// previous and next page, a page number to go to, Print and Done. It starts at 100 % with a
// margin of 5 % around the page.
class ReportPreview : public QDialog {
    Q_OBJECT
public:
    static inline const QString kCaption = QStringLiteral("Report Preview");

    ReportPreview(const PageStore &store, QWidget *parent = nullptr);
    ~ReportPreview() override;

    // What the Print button does: print the previewed pages.
    std::function<void()> printRequested;

    int pageCount() const;
    int currentPage() const { return m_page; } // from 1
    double zoom() const { return m_zoom; }     // percent
    void setZoom(double percent);
    void setPage(int page); // from 1; outside the pages: nothing happens
    void zoomIn();
    void zoomOut();
    void zoomPageWidth();
    void zoomWholePage();
    QString pageText() const;
    // The rulers along the page's top and left edges count centimetres instead of inches.
    void setCentimetres(bool on);
    bool centimetres() const;
    QAction *action(const QString &text) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showState();
    void applyZoomBox();
    void applyPageBox();
    QSizeF pageInches() const;

    const PageStore &m_store;
    PageRecord m_shown;
    int m_page = 1;
    double m_zoom = 100;
    QScrollArea *m_scroll = nullptr;
    PreviewPage *m_view = nullptr;
    QLineEdit *m_zoomBox = nullptr;
    QLineEdit *m_pageBox = nullptr;
    QLabel *m_pageLabel = nullptr;
    QList<QAction *> m_actions;
};

} // namespace gb::printing
