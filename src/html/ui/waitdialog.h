#pragma once

#include "html/sitegenerator.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace gb::html {

struct HtmlData;

// The small window shown while a site is made: "Generating Report. Please, Wait..." and a
// Cancel button that stops the site after the record being written.
class WaitDialog : public QDialog {
    Q_OBJECT
public:
    explicit WaitDialog(QWidget *parent = nullptr);

    QLabel *label() const { return m_label; }
    QPushButton *cancelButton() const { return m_cancel; }
    bool cancelled() const { return m_cancelled; }

    // Makes the site with this window shown and the wait cursor on, letting window events through
    // every few records; options' own progress is called as well.
    static SiteResult generate(const HtmlData &definition, const RecordSource &source,
                               const QString &mainPage, SiteOptions options = {}, QWidget *parent = nullptr);

private:
    QLabel *m_label = nullptr;
    QPushButton *m_cancel = nullptr;
    bool m_cancelled = false;
};

} // namespace gb::html
