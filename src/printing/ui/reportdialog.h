#pragma once

#include "printing/fieldlistcomposer.h"
#include "printing/reportrec.h"

#include "printing/ui/printsetupdialog.h"

#include <QFont>
#include <functional>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace gb::printing {

class FieldListPanel;
class NumberBox;
class PagePicture;

// "Print Report": composes the current report definition (fields, options, page, font and
// title), loads and saves named ones, and starts the preview or printing. The controls hold
// the definition while the window is open; it goes back into the definition when the window
// closes (and before a job or a save).
class ReportDialog : public PrintSetupDialog {
    Q_OBJECT
public:
    static inline const QString kCaption = QStringLiteral("Print Report");
    static constexpr int kHelpTopic = 24;

    // fields: the record's captions and kinds in field order; listPath: report.dat.
    ReportDialog(ReportRec &definition, const QList<FieldListComposer::Field> &fields, bool oneRecord,
                 const QString &listPath, QWidget *parent = nullptr);
    ~ReportDialog() override;

    // Starts a job on the current definition: the preview, or the printer.
    std::function<void(bool preview)> printRequested;

    void fromDefinition();
    void toDefinition();
    void load() override;
    void save() override;
    FieldListPanel *fields() const { return m_fields; }

    // "Regular", or "Bold Italic " and so on.
    static QString fontStyleText(uint8_t style);

protected:
    void done(int result) override;
    void startJob(bool preview) override;

private:
    NumberBox *numberBox(const QString &name, const QString &accessible);
    void updateButtons();
    void layoutChosen();
    void paperChosen();
    void unitsChosen();
    void showWidth();
    void chooseFont();

    ReportRec &m_def;
    bool m_oneRecord;
    QString m_listPath;
    bool m_filling = false;
    bool m_centimetres = false;
    FieldListPanel *m_fields = nullptr;
    QLabel *m_widthLabel = nullptr;
    NumberBox *m_width = nullptr;
    QButtonGroup *m_fieldNames = nullptr, *m_layout = nullptr, *m_grid = nullptr, *m_units = nullptr,
                 *m_totals = nullptr, *m_orientation = nullptr, *m_titleMode = nullptr,
                 *m_pageNumbers = nullptr;
    QGroupBox *m_totalsBox = nullptr;
    NumberBox *m_left = nullptr, *m_right = nullptr, *m_top = nullptr, *m_bottom = nullptr;
    NumberBox *m_pageWidth = nullptr, *m_pageHeight = nullptr;
    QComboBox *m_paper = nullptr;
    PagePicture *m_picture = nullptr;
    QLineEdit *m_fontName = nullptr, *m_fontStyle = nullptr, *m_fontSize = nullptr;
    QFont m_font;
    uint8_t m_fontStyleBits = 0;
    int32_t m_fontColor = 0;
    QLineEdit *m_title = nullptr;
};

} // namespace gb::printing
