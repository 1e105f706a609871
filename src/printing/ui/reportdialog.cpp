/*
 * Builds the report setup dialog with five tabs (Fields, Options, Page, Fonts, Title) over a
 * ReportRec held by reference. fromDefinition copies the record into the widgets and toDefinition
 * copies them back; toDefinition runs before each print or preview, before a save and on every
 * close, so the caller's record holds what was last on screen. The field list panel's composer
 * holds the chosen fields and column widths, and writes them into the record. Choosing units
 * converts margins, page size and widths in place; choosing paper refills the size boxes and the
 * picture.
 */
#include "printing/ui/reportdialog.h"

#include "app/prompt.h"
#include "printing/labelstock.h"
#include "printing/reportlist.h"
#include "printing/ui/fieldlistpanel.h"
#include "printing/ui/numberbox.h"
#include "printing/ui/pagepicture.h"
#include "printing/ui/reportloaddialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace gb::printing {

namespace {

double numberOf(const QLineEdit *box) {
    // Parses with the record's own measure reader, so conversions read the boxes as the stored
    // values are read.
    return ReportRec::readMeasure(box->text());
}

} // namespace

ReportDialog::ReportDialog(ReportRec &definition, const QList<FieldListComposer::Field> &fields,
                           bool oneRecord, const QString &listPath, QWidget *parent)
    : PrintSetupDialog(QStringLiteral("ReportDlg"), kCaption, oneRecord, parent), m_def(definition),
      m_oneRecord(oneRecord), m_listPath(listPath) {

    // --- Fields
    auto *fieldsTab = new QWidget;
    m_fields = new FieldListPanel(fields, fieldsTab);
    m_widthLabel = new QLabel(QStringLiteral("Width:"), fieldsTab);
    // Created with the dialog as parent, then moved onto the Fields tab.
    m_width = numberBox(QStringLiteral("E_Width"), QStringLiteral("Width"));
    m_width->setParent(fieldsTab);
    m_width->setToolTip(QStringLiteral("Selected Field Width in Units (only for Column Report Layout)"));
    m_widthLabel->setBuddy(m_width);
    auto *widthRow = new QHBoxLayout;
    widthRow->addStretch();
    widthRow->addWidget(m_widthLabel);
    widthRow->addWidget(m_width);
    auto *fieldsLayout = new QVBoxLayout(fieldsTab);
    fieldsLayout->addWidget(m_fields);
    fieldsLayout->addLayout(widthRow);
    m_tabs->addTab(fieldsTab, QStringLiteral("Fields"));

    // --- Options
    auto *optionsTab = new QWidget;
    auto *optionsLayout = new QGridLayout(optionsTab);
    optionsLayout->addWidget(
        radioGroup(QStringLiteral("Field Names"), QStringLiteral("RG_FieldNames"),
                   {QStringLiteral("Print Field Names"), QStringLiteral("Don't Print Field Names")},
                   m_fieldNames),
        0, 0);
    optionsLayout->addWidget(
        radioGroup(QStringLiteral("Report Layout"), QStringLiteral("RG_Layout"),
                   {QStringLiteral("Fields In Columns"), QStringLiteral("Fields In Rows")}, m_layout),
        0, 1);
    optionsLayout->addWidget(radioGroup(QStringLiteral("Grid"), QStringLiteral("RG_Grid"),
                                        {QStringLiteral("Print Grid"), QStringLiteral("Don't Print Grid")},
                                        m_grid),
                             1, 0);
    optionsLayout->addWidget(radioGroup(QStringLiteral("Units Of Measure"), QStringLiteral("RG_Units"),
                                        {QStringLiteral("inches"), QStringLiteral("centimeters")}, m_units),
                             1, 1);
    m_totalsBox = radioGroup(
        QStringLiteral("Totals"), QStringLiteral("RG_Totals"),
        {QStringLiteral("Total Numeric Fields"), QStringLiteral("Don't Total Numeric Fields")}, m_totals);
    // Kept so the Totals group can be hidden when the record has no number fields.
    optionsLayout->addWidget(m_totalsBox, 2, 0);
    m_tabs->addTab(optionsTab, QStringLiteral("Options"));

    // --- Page
    auto *pageTab = new QWidget;
    auto *margins = new QGroupBox(QStringLiteral("Margins in Units"), pageTab);
    auto *marginsLayout = new QFormLayout(margins);
    m_left = numberBox(QStringLiteral("E_Left"), QStringLiteral("Left margin"));
    m_right = numberBox(QStringLiteral("E_Right"), QStringLiteral("Right margin"));
    m_top = numberBox(QStringLiteral("E_Top"), QStringLiteral("Top margin"));
    m_bottom = numberBox(QStringLiteral("E_Bottom"), QStringLiteral("Bottom margin"));
    marginsLayout->addRow(QStringLiteral("Left:"), m_left);
    marginsLayout->addRow(QStringLiteral("Right:"), m_right);
    marginsLayout->addRow(QStringLiteral("Top:"), m_top);
    marginsLayout->addRow(QStringLiteral("Bottom:"), m_bottom);
    auto *size = new QGroupBox(QStringLiteral("Page Size in Units"), pageTab);
    auto *sizeLayout = new QFormLayout(size);
    m_pageWidth = numberBox(QStringLiteral("E_PageWidth"), QStringLiteral("Page width"));
    m_pageHeight = numberBox(QStringLiteral("E_PageHeight"), QStringLiteral("Page height"));
    m_paper = new QComboBox(size);
    m_paper->setObjectName(QStringLiteral("CB_Paper"));
    m_paper->setAccessibleName(QStringLiteral("Paper"));
    m_paper->setToolTip(QStringLiteral("Some Page Sizes may not be accepted by your Printer"));
    // The item order must match ReportRec's paper numbers: fromDefinition and paperChosen use the
    // index as Letter, Legal, A4, Envelope10 and CustomPaper, with Custom last.
    m_paper->addItems({QStringLiteral("Letter"), QStringLiteral("Legal"), QStringLiteral("A4"),
                       QStringLiteral("Envelope #10"), QStringLiteral("Custom")});
    sizeLayout->addRow(m_paper);
    sizeLayout->addRow(QStringLiteral("Width:"), m_pageWidth);
    sizeLayout->addRow(QStringLiteral("Height:"), m_pageHeight);
    m_picture = new PagePicture(pageTab);
    auto *pageLayout = new QGridLayout(pageTab);
    pageLayout->addWidget(margins, 0, 0);
    pageLayout->addWidget(size, 0, 1);
    pageLayout->addWidget(radioGroup(QStringLiteral("Page Orientation"), QStringLiteral("RG_Orientation"),
                                     {QStringLiteral("Portrait"), QStringLiteral("Landscape")},
                                     m_orientation),
                          1, 0);
    pageLayout->addWidget(m_picture, 1, 1);
    m_tabs->addTab(pageTab, QStringLiteral("Page"));

    // --- Fonts
    auto *fontTab = new QWidget;
    auto *fontLayout = new QFormLayout(fontTab);
    // The font boxes are read-only; only Change Font alters them.
    auto readOnly = [fontTab](const QString &name, const QString &accessible) {
        auto *box = new QLineEdit(fontTab);
        box->setObjectName(name);
        box->setAccessibleName(accessible);
        box->setReadOnly(true);
        return box;
    };
    m_fontName = readOnly(QStringLiteral("E_FontName"), QStringLiteral("Font Name"));
    m_fontStyle = readOnly(QStringLiteral("E_FontStyle"), QStringLiteral("Font Style"));
    m_fontSize = readOnly(QStringLiteral("E_FontSize"), QStringLiteral("Font Size"));
    fontLayout->addRow(QStringLiteral("Font Name:"), m_fontName);
    fontLayout->addRow(QStringLiteral("Font Style:"), m_fontStyle);
    fontLayout->addRow(QStringLiteral("Font Size:"), m_fontSize);
    QPushButton *changeFont = pushButton(fontTab, QStringLiteral("Change Font"), QStringLiteral("B_Font"),
                                         QStringLiteral("Select Font"));
    fontLayout->addRow(changeFont);
    connect(changeFont, &QPushButton::clicked, this, &ReportDialog::chooseFont);
    m_tabs->addTab(fontTab, QStringLiteral("Fonts"));

    // --- Title
    auto *titleTab = new QWidget;
    auto *titleLayout = new QVBoxLayout(titleTab);
    auto *titleLabel = new QLabel(QStringLiteral("Report Title:"), titleTab);
    m_title = new QLineEdit(titleTab);
    m_title->setObjectName(QStringLiteral("E_Title"));
    m_title->setAccessibleName(QStringLiteral("Report Title"));
    m_title->setToolTip(QStringLiteral("Enter Report Title"));
    titleLabel->setBuddy(m_title);
    titleLayout->addWidget(titleLabel);
    titleLayout->addWidget(m_title);
    titleLayout->addWidget(radioGroup(
        QStringLiteral("Title Options"), QStringLiteral("RG_TitleMode"),
        {QStringLiteral("Print On First Page Only"), QStringLiteral("Print On All Pages")}, m_titleMode));
    titleLayout->addWidget(radioGroup(QStringLiteral("Page Numbers/Date"), QStringLiteral("RG_PageNumbers"),
                                      {QStringLiteral("Do Not Print"), QStringLiteral("Print At The Top"),
                                       QStringLiteral("Print At The Bottom")},
                                      m_pageNumbers));
    titleLayout->addStretch();
    m_tabs->addTab(titleTab, QStringLiteral("Title"));

    // Called after every tab is added, since finishFrame puts the tab widget into the layout.
    finishFrame({Button::Close, Button::Help, Button::Print, Button::Select, Button::Preview, Button::Load,
                 Button::Save},
                {QStringLiteral("Print Report On Selected Printer"),
                 QStringLiteral("Preview Report On Screen"),
                 QStringLiteral("Load Report Template From Disk File"),
                 QStringLiteral("Save Report Template To Disk File")},
                kHelpTopic);
    // idClicked comes only from clicks, not from setChecked, so check() calls in fromDefinition
    // trigger none of these handlers.
    connect(m_layout, &QButtonGroup::idClicked, this, &ReportDialog::layoutChosen);
    connect(m_units, &QButtonGroup::idClicked, this, &ReportDialog::unitsChosen);
    // An orientation click reruns paperChosen, which refills the size boxes from the paper and
    // draws the picture upright or turned.
    connect(m_orientation, &QButtonGroup::idClicked, this, &ReportDialog::paperChosen);
    // Unlike idClicked, this fires on programmatic setCurrentIndex too; fromDefinition blocks it.
    connect(m_paper, &QComboBox::currentIndexChanged, this, &ReportDialog::paperChosen);
    // textEdited fires only on user edits, so setting the kept text does not loop; the composer
    // returns the text it accepted and the box shows that.
    connect(m_width, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString kept = m_fields->composer().setWidthText(text);
        if (kept != text)
            m_width->setText(kept);
    });
    // Each change to the field list recomputes which job buttons are enabled and whether the width
    // box shows.
    m_fields->changed = [this] { updateButtons(); };

    // Totals only when the record has a number to total.
    bool numbers = false;
    // Totals are shown if at least one field is of number kind.
    for (const FieldListComposer::Field &f : fields)
        numbers |= f.kind == FieldListComposer::Kind::Number;
    m_totalsBox->setVisible(numbers);

    // The widgets are filled first, then the first field is selected, the panel redrawn and the
    // first tab shown with its step buttons set.
    fromDefinition();
    m_fields->composer().setFieldSelection(0);
    m_fields->refresh();
    showFirstTab();
}

ReportDialog::~ReportDialog() = default;

NumberBox *ReportDialog::numberBox(const QString &name, const QString &accessible) {
    auto *box = new NumberBox(NumberBox::Kind::Decimal, this);
    box->setObjectName(name);
    box->setAccessibleName(accessible);
    return box;
}

// Each style bit adds a word: Bold and Italic give "Bold Italic " (every word but Strikeout ends
// in a space); no bits give "Regular".
QString ReportDialog::fontStyleText(uint8_t style) {
    QString out;
    if (style & ReportRec::Bold)
        out += QStringLiteral("Bold ");
    if (style & ReportRec::Italic)
        out += QStringLiteral("Italic ");
    if (style & ReportRec::Underline)
        out += QStringLiteral("Underline ");
    if (style & ReportRec::StrikeOut)
        out += QStringLiteral("Strikeout");
    return out.isEmpty() ? QStringLiteral("Regular") : out;
}

void ReportDialog::fromDefinition() {
    // While m_filling is set unitsChosen returns at once, so loaded values are never converted.
    m_filling = true;
    check(m_fieldNames, m_def.fieldNames);
    check(m_layout, m_def.layout);
    check(m_grid, m_def.grid);
    check(m_totals, m_def.totals);
    check(m_orientation, m_def.orientation);
    m_left->setText(ReportRec::normalisedMeasure(m_def.marginLeft));
    m_right->setText(ReportRec::normalisedMeasure(m_def.marginRight));
    m_top->setText(ReportRec::normalisedMeasure(m_def.marginTop));
    m_bottom->setText(ReportRec::normalisedMeasure(m_def.marginBottom));
    m_pageWidth->setText(ReportRec::normalisedMeasure(m_def.pageWidth));
    m_pageHeight->setText(ReportRec::normalisedMeasure(m_def.pageHeight));
    m_font = QFont(m_def.fontName);
    // QFont needs a positive point size, so a stored 0 becomes 1 here while the size box still
    // shows the stored number.
    m_font.setPointSize(qMax(1, m_def.fontSize));
    m_fontStyleBits = m_def.fontStyle;
    m_fontName->setText(m_def.fontName);
    m_fontStyle->setText(fontStyleText(m_def.fontStyle));
    m_fontSize->setText(QString::number(m_def.fontSize));
    m_fontColor = m_def.fontColor;
    check(m_pageNumbers, m_def.pageNumbers);
    m_title->setText(m_def.title);
    check(m_titleMode, m_def.titleMode);
    check(m_units, m_def.units);
    // Set before paperChosen below, so the preset page sizes come out in the stored unit.
    m_centimetres = m_def.units == ReportRec::Centimeters;
    m_fields->composer().setCentimetres(m_centimetres);
    m_fields->composer().setColumns(m_def);
    // A stored paper number outside 0..CustomPaper, such as 9, is treated as custom, which keeps
    // the stored width and height.
    const int paper = m_def.paperSize >= 0 && m_def.paperSize <= ReportRec::CustomPaper
                          ? m_def.paperSize
                          : ReportRec::CustomPaper;
    // Blocked so paperChosen runs exactly once, by the explicit call, whether or not the index
    // changes.
    m_paper->blockSignals(true);
    m_paper->setCurrentIndex(paper);
    m_paper->blockSignals(false);
    paperChosen();
    // The layout's rules without touching the grid choice read from the definition.
    const bool rows = checkedOf(m_layout) == ReportRec::Rows;
    if (rows)
        check(m_grid, ReportRec::NoGrid);
    // The group box holding the grid buttons is disabled for rows.
    m_grid->button(0)->parentWidget()->setEnabled(!rows);
    m_filling = false;
    // m_filling is cleared before the panel redraws.
    m_fields->refresh();
}

void ReportDialog::toDefinition() {
    // Each radio group is stored as the number of its checked choice, or 0 when none is checked.
    m_def.fieldNames = checkedOf(m_fieldNames);
    m_def.layout = checkedOf(m_layout);
    m_def.grid = checkedOf(m_grid);
    m_def.totals = checkedOf(m_totals);
    m_def.orientation = checkedOf(m_orientation);
    m_def.marginLeft = m_left->text();
    m_def.marginRight = m_right->text();
    m_def.marginTop = m_top->text();
    m_def.marginBottom = m_bottom->text();
    m_def.pageWidth = m_pageWidth->text();
    m_def.pageHeight = m_pageHeight->text();
    m_def.paperSize = m_paper->currentIndex();
    m_def.fontName = m_fontName->text();
    m_def.fontStyle = m_fontStyleBits;
    // toInt gives 0 for text that is not a whole number.
    m_def.fontSize = m_fontSize->text().toInt();
    m_def.fontColor = m_fontColor;
    m_def.pageNumbers = checkedOf(m_pageNumbers);
    m_def.title = m_title->text();
    m_def.titleMode = checkedOf(m_titleMode);
    m_def.units = uint8_t(checkedOf(m_units));
    m_fields->composer().writeColumns(m_def);
}

void ReportDialog::done(int result) {
    // done runs for accept, reject and close alike, so even Cancel or Escape writes the widgets
    // back into the caller's record.
    toDefinition();
    QDialog::done(result);
}

void ReportDialog::updateButtons() {
    // Print, Preview and Save are usable only when at least one line is chosen.
    setJobButtonsEnabled(m_fields->composer().lineCount() > 0);
    showWidth();
}

void ReportDialog::showWidth() {
    const bool shown = m_fields->composer().widthShown(checkedOf(m_layout) == ReportRec::Columns);
    m_width->setVisible(shown);
    m_widthLabel->setVisible(shown);
    // A hidden width box keeps its last text unless the list is empty, when it is cleared.
    if (shown)
        m_width->setText(m_fields->composer().widthText());
    else if (m_fields->composer().lineCount() == 0)
        m_width->clear();
}

void ReportDialog::layoutChosen() {
    const bool rows = checkedOf(m_layout) == ReportRec::Rows;
    // A user's layout click resets the grid: rows give No Grid, columns give Print Grid.
    check(m_grid, rows ? ReportRec::NoGrid : ReportRec::PrintGrid);
    m_grid->button(0)->parentWidget()->setEnabled(!rows);
    showWidth();
}

void ReportDialog::paperChosen() {
    // Presets are written in the current unit: letter in centimetres gives 21.59 by 27.94.
    const double k = m_centimetres ? 2.54 : 1.0;
    const bool landscape = checkedOf(m_orientation) == ReportRec::Landscape;
    auto set = [this](double w, double h) {
        m_pageWidth->setText(LabelStock::generalText(w));
        m_pageHeight->setText(LabelStock::generalText(h));
    };
    const int paper = m_paper->currentIndex();
    switch (paper) {
    case ReportRec::Letter: set(8.5 * k, 11 * k); break;
    case ReportRec::Legal: set(8.5 * k, 14 * k); break;
    // A4 is exact in centimetres; in inches it becomes about 8.27 by 11.69.
    case ReportRec::A4: m_centimetres ? set(21, 29.7) : set(21 / 2.54, 29.7 / 2.54); break;
    // The envelope is written wider than tall, 9.5 by 4.125 inches.
    case ReportRec::Envelope10: set(9.5 * k, 4.125 * k); break;
    default: break;
    }
    // Only Custom leaves the size boxes editable; the switch leaves their text alone for Custom.
    const bool fixed = paper != ReportRec::CustomPaper;
    setFixed(m_pageWidth, fixed);
    setFixed(m_pageHeight, fixed);
    // A4 is pictured as a letter page.
    const PagePicture::Paper picture = paper == ReportRec::Legal         ? PagePicture::Paper::Legal
                                       : paper == ReportRec::Envelope10  ? PagePicture::Paper::Envelope
                                       : paper == ReportRec::CustomPaper ? PagePicture::Paper::None
                                                                         : PagePicture::Paper::Letter;
    m_picture->set(picture, landscape);
}

void ReportDialog::unitsChosen() {
    const bool toCentimetres = checkedOf(m_units) == ReportRec::Centimeters;
    // Nothing to do while filling, or when the checked unit matches the current one, as when the
    // checked button is clicked again.
    if (m_filling || toCentimetres == m_centimetres)
        return;
    m_centimetres = toCentimetres;
    // A 1-inch margin becomes 2.54 cm, and 2.54 cm back becomes 1 inch.
    const double factor = toCentimetres ? 2.54 : 1 / 2.54;
    m_fields->composer().convertWidths(toCentimetres);
    for (NumberBox *box : {m_left, m_right, m_top, m_bottom})
        box->setText(LabelStock::generalText(numberOf(box) * factor));
    const int paper = m_paper->currentIndex();
    // A paper in its own unit gets its exact size rather than a converted one, so A4 returning to
    // centimetres reads 21 by 29.7 and letter returning to inches 8.5 by 11; other cases convert
    // the box values by the factor.
    if (toCentimetres && paper == ReportRec::A4) {
        m_pageWidth->setText(QStringLiteral("21"));
        m_pageHeight->setText(LabelStock::generalText(29.7));
    } else if (!toCentimetres && paper == ReportRec::Letter) {
        m_pageWidth->setText(LabelStock::generalText(8.5));
        m_pageHeight->setText(QStringLiteral("11"));
    } else if (!toCentimetres && paper == ReportRec::Legal) {
        m_pageWidth->setText(LabelStock::generalText(8.5));
        m_pageHeight->setText(QStringLiteral("14"));
    } else {
        m_pageWidth->setText(LabelStock::generalText(numberOf(m_pageWidth) * factor));
        m_pageHeight->setText(LabelStock::generalText(numberOf(m_pageHeight) * factor));
    }
    // The widths were converted above, so the width box is refreshed.
    showWidth();
}

void ReportDialog::chooseFont() {
    // The stored style bits are put on the copy so the chooser opens on the current style.
    QFont font = m_font;
    font.setBold(m_fontStyleBits & ReportRec::Bold);
    font.setItalic(m_fontStyleBits & ReportRec::Italic);
    font.setUnderline(m_fontStyleBits & ReportRec::Underline);
    font.setStrikeOut(m_fontStyleBits & ReportRec::StrikeOut);
    // Cancelling the chooser leaves the font and its boxes unchanged.
    if (!prompt().chooseFont(QStringLiteral("Font"), font))
        return;
    m_font = font;
    m_fontStyleBits = uint8_t((font.bold() ? ReportRec::Bold : 0) | (font.italic() ? ReportRec::Italic : 0) |
                              (font.underline() ? ReportRec::Underline : 0) |
                              (font.strikeOut() ? ReportRec::StrikeOut : 0));
    m_fontName->setText(font.family());
    m_fontStyle->setText(fontStyleText(m_fontStyleBits));
    // pointSize is -1 for fonts sized in pixels; the clamp shows 1 instead.
    m_fontSize->setText(QString::number(qMax(1, font.pointSize())));
}

void ReportDialog::startJob(bool preview) {
    // Written back first so the job uses what is on screen.
    toDefinition();
    if (printRequested)
        printRequested(preview);
}

void ReportDialog::load() {
    // The load dialog is handed m_def itself; after an accepted run the widgets are refilled from
    // it.
    ReportLoadDialog dialog(m_listPath, m_def, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    fromDefinition();
    // A loaded definition starts on the first tab with the first field and first line selected.
    m_tabs->setCurrentIndex(0);
    m_fields->composer().setFieldSelection(0);
    m_fields->composer().setLineSelection(0);
    m_fields->refresh();
}

void ReportDialog::save() {
    ReportList list;
    // The list is reread on each save, so names saved since the dialog opened also count as taken.
    list.loadList(m_listPath);
    QString name;
    if (!askNewName(list.names(), name))
        return;
    // The copy gets the new name; m_def's own name is left as it was.
    toDefinition();
    ReportRec saved = m_def;
    saved.name = name;
    // The copy goes at the end, and the whole list is written back.
    list.append(saved);
    list.saveList(m_listPath);
}

} // namespace gb::printing
