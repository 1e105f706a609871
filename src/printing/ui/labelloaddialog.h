#pragma once

#include "printing/labellist.h"
#include "printing/ui/definitionloaddialog.h"

namespace gb::printing {

// "Load Label Template" over label.dat.
class LabelLoadDialog : public DefinitionLoadDialogOf<LabelRec> {
public:
    static inline const QString kCaption = QStringLiteral("Load Label Template");

    // path: label.dat of the data folder; current: the definition a loaded one replaces.
    LabelLoadDialog(const QString &path, LabelRec &current, QWidget *parent = nullptr)
        : DefinitionLoadDialogOf(QStringLiteral("LabelLoadDlg"), QStringLiteral("Label"), path, current,
                                 parent) {}
};

} // namespace gb::printing
