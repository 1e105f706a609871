/*
 * Runs filter applies with a progress window. ApplyWindow opens the dialog for one scope and
 * closes it on any exit. Its callback updates the gauge and processes events at most every 40 ms,
 * without user input and without ever cancelling. A DbError is shown to the user and an empty
 * result is returned.
 */
#include "shell/ui/filterprogress.h"

#include "app/prompt.h"
#include "app/ui/progressdialog.h"
#include "platform/dbase/dberror.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace gb::shell {

using search::FilterApplyResult;
using search::FilterList;
using search::FilterProgress;
using search::FilterShowResult;

using app::ProgressDialog;

namespace {

// The progress window for the time of one apply.
class ApplyWindow {
public:
    // With show false no dialog opens, but the callback still processes events every 40 ms.
    explicit ApplyWindow(bool show) {
        if (show)
            app::ProgressDialog::showWith(FilterList::kApplyingCaption);
        m_sinceEvents.start();
    }
    // Also runs during stack unwinding, so the dialog is already closed when the catch handler
    // shows its error.
    ~ApplyWindow() { app::ProgressDialog::closeCurrent(); }
    ApplyWindow(const ApplyWindow &) = delete;
    ApplyWindow &operator=(const ApplyWindow &) = delete;

    FilterProgress progress() {
        return [this](int64_t done, int64_t total) {
            if (app::ProgressDialog *dlg = app::ProgressDialog::current()) {
                dlg->setTotal(total);
                dlg->setPosition(done); // repaints when the percentage moves
            }
            // The windows repaint now and then; what the user types waits until the end.
            if (m_sinceEvents.elapsed() >= 40) {
                // Windows repaint, but keyboard and mouse events wait, so the user cannot act on
                // the table mid-apply.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                m_sinceEvents.restart();
            }
            // Always continues: a filter apply cannot be cancelled.
            return true;
        };
    }

private:
    QElapsedTimer m_sinceEvents;
};

} // namespace

FilterApplyResult applyWithProgress(FilterList &filters, dbase::DbfTable &data) {
    // An empty list shows no window and returns an empty result.
    if (filters.isEmpty())
        return {};
    try {
        ApplyWindow window(true);
        return filters.apply(data, window.progress());
    } catch (const dbase::DbError &e) {
        prompt().error(e.message());
    }
    return {};
}

FilterShowResult applyAndShowWithProgress(FilterList &filters, store::Database &db, store::SortIndex &index) {
    try {
        // The window appears only for a non-empty list, but applyAndShow runs either way so the
        // book is still shown.
        ApplyWindow window(!filters.isEmpty());
        return applyAndShow(filters, db, index, window.progress());
    } catch (const dbase::DbError &e) {
        prompt().error(e.message());
    }
    return {};
}

bool quickFilterWithProgress(FilterList &filters, store::Database &db, store::SortIndex &index,
                             const QString &templatePath) {
    // An unloadable template shows an error and returns false. After a successful load the apply
    // result is ignored and true is returned, even if the apply itself failed.
    if (!filters.load(templatePath)) {
        prompt().error(FilterList::kLoadTemplateError);
        return false;
    }
    applyAndShowWithProgress(filters, db, index);
    return true;
}

} // namespace gb::shell
