#pragma once

#include "printing/reportlist.h"
#include "printing/ui/definitionloaddialog.h"

namespace gb::printing {

// "Load Report Template" over report.dat.
class ReportLoadDialog : public DefinitionLoadDialogOf<ReportRec> {
public:
    static inline const QString kCaption = QStringLiteral("Load Report Template");

    // path: report.dat of the data folder; current: the definition a loaded one replaces.
    ReportLoadDialog(const QString &path, ReportRec &current, QWidget *parent = nullptr)
        : DefinitionLoadDialogOf(QStringLiteral("RepLoadDlg"), QStringLiteral("Report"), path, current,
                                 parent) {}
};

} // namespace gb::printing
