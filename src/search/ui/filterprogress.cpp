/*
 * Runs a filter list's apply under a progress window and turns table errors into a message.
 * ApplyWindow opens the percent dialog for one apply and hands out a progress callback that moves
 * the dialog and lets Qt repaint now and then. The three entry points wrap this, catching DbError
 * so that the caller gets an empty result.
 */
#include "search/ui/filterprogress.h"

#include "platform/dbase/dberror.h"
#include "shell/prompt.h"
#include "shell/ui/widgets/percentdlg.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace gb::search {

using shell::TPercentDlg;

namespace {

// The progress window for the time of one apply.
class ApplyWindow {
public:
    explicit ApplyWindow(bool show) {
        if (show)
            TPercentDlg::Open(TFilterList::kApplyingCaption);
        m_sinceEvents.start();
    }
    // Close runs on every way out, a thrown DbError included, so the dialog does not stay open
    // after a failed apply.
    ~ApplyWindow() { TPercentDlg::Close(); }
    ApplyWindow(const ApplyWindow &) = delete;
    ApplyWindow &operator=(const ApplyWindow &) = delete;

    FilterProgress progress() {
        // The callback captures this, so it may only be used while the window lives, as inside the
        // apply calls below.
        return [this](int64_t done, int64_t total) {
            if (TPercentDlg *dlg = TPercentDlg::current()) {
                dlg->setTotal(total);
                dlg->SetPosition(done); // repaints when the percentage moves
            }
            // The windows repaint now and then; what the user types waits until the end.
            if (m_sinceEvents.elapsed() >= 40) {
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                m_sinceEvents.restart();
            }
            return true;
        };
    }

private:
    QElapsedTimer m_sinceEvents;
};

} // namespace

FilterApplyResult applyWithProgress(TFilterList &filters, dbase::DbfTable &data) {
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

FilterShowResult applyAndShowWithProgress(TFilterList &filters, store::Database &db, store::TIndex &index) {
    try {
        // applyAndShow is still called when the list is empty; only the window stays hidden.
        ApplyWindow window(!filters.isEmpty());
        return applyAndShow(filters, db, index, window.progress());
    } catch (const dbase::DbError &e) {
        prompt().error(e.message());
    }
    return {};
}

bool quickFilterWithProgress(TFilterList &filters, store::Database &db, store::TIndex &index,
                             const QString &templatePath) {
    // A template that fails to load stops here with a message, before any apply.
    if (!filters.load(templatePath)) {
        prompt().error(TFilterList::kLoadTemplateError);
        return false;
    }
    applyAndShowWithProgress(filters, db, index);
    return true;
}

} // namespace gb::search
