#pragma once

#include "printing/fieldlistcomposer.h"
#include "printing/labelrec.h"

#include "printing/ui/printsetupdialog.h"

#include <functional>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;

namespace gb::printing {

class FieldListPanel;
class NumberBox;
class PagePicture;

// "Print Labels": composes the current label definition (fields, page, label stock, body,
// header/footer and logo), loads and saves named ones, and starts the preview or printing.
class LabelDialog : public PrintSetupDialog {
    Q_OBJECT
public:
    static inline const QString kCaption = QStringLiteral("Print Labels");
    static constexpr int kHelpTopic = 117;

    // programFolder: where the stock files are; listPath: label.dat.
    LabelDialog(LabelRec &definition, const QList<FieldListComposer::Field> &fields, bool oneRecord,
                const QString &programFolder, const QString &listPath, QWidget *parent = nullptr);
    ~LabelDialog() override;

    // Starts a job on the current definition with the copies asked for.
    std::function<void(bool preview, int copies)> printRequested;

    void fromDefinition();
    void toDefinition();
    // Reads the stock list of the chosen kind and the chosen stock's geometry; userChoice: the
    // user switched the kind (a stock name of the other kind then gives way to the first).
    void applyStockKind(bool userChoice = false);
    void applyStock();
    void load() override;
    void save() override;
    int copies() const;
    FieldListPanel *fields() const { return m_fields; }

protected:
    void done(int result) override;
    void startJob(bool preview) override;

private:
    NumberBox *box(const QString &name, const QString &accessible, bool decimal = true);
    void orientationChosen();
    void paperChosen();
    void unitsChosen();
    void chooseFont(bool header);
    void showFonts();
    void countersLeft();

    LabelRec &m_def;
    LabelRec m_fonts; // the fonts as chosen, with their colours
    bool m_oneRecord;
    QString m_programFolder;
    QString m_listPath;
    bool m_filling = false;
    bool m_centimetres = false;
    int m_orientationShown = 0;
    FieldListPanel *m_fields = nullptr;
    QButtonGroup *m_orientation = nullptr, *m_units = nullptr, *m_kind = nullptr, *m_shape = nullptr;
    QGroupBox *m_shapeBox = nullptr;
    QComboBox *m_paper = nullptr;
    QComboBox *m_stock = nullptr;
    PagePicture *m_picture = nullptr;
    NumberBox *m_pageWidth = nullptr, *m_pageHeight = nullptr;
    NumberBox *m_labelWidth = nullptr, *m_labelHeight = nullptr, *m_across = nullptr, *m_down = nullptr;
    NumberBox *m_pitchAcross = nullptr, *m_pitchDown = nullptr, *m_sheetLeft = nullptr, *m_sheetTop = nullptr;
    NumberBox *m_fromLabel = nullptr, *m_copies = nullptr, *m_perLabel = nullptr;
    NumberBox *m_bodyLeft = nullptr, *m_bodyTop = nullptr, *m_headerLeft = nullptr, *m_headerTop = nullptr;
    NumberBox *m_logoLeft = nullptr, *m_logoTop = nullptr;
    QLineEdit *m_bodyName = nullptr, *m_bodyStyle = nullptr, *m_bodySize = nullptr;
    QLineEdit *m_headerName = nullptr, *m_headerStyle = nullptr, *m_headerSize = nullptr;
    QPlainTextEdit *m_headerLines = nullptr;
    QLineEdit *m_logoFile = nullptr;
};

} // namespace gb::printing
