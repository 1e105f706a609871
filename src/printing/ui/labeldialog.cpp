/*
 * Builds and runs the label print dialog: six tabs of boxes edited as text over a LabelRec held by
 * reference. fromDefinition() fills the widgets from the record and toDefinition() writes them
 * back, which happens on every close, before each print or preview request and before each save to
 * the list file. Choosing a stock kind refills the stock box from that kind's stock file, and
 * choosing a stock copies its geometry into the Labels boxes and marks them fixed. Orientation,
 * units and paper choices rewrite the measures in place, and m_filling marks programmatic filling
 * so that handlers meant for the user stay quiet.
 */
#include "printing/ui/labeldialog.h"

#include "app/prompt.h"
#include "printing/labellist.h"
#include "printing/labelstock.h"
#include "printing/reportrec.h"
#include "printing/ui/fieldlistpanel.h"
#include "printing/ui/labelloaddialog.h"
#include "printing/ui/numberbox.h"
#include "printing/ui/pagepicture.h"
#include "printing/ui/reportdialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace gb::printing {

namespace {

// A titled group with two labelled rows, used for each width/height, across/down,
// horizontal/vertical and left/top pair on the tabs.
QGroupBox *pairBox(QWidget *parent, const QString &title, const QString &first, QWidget *a,
                   const QString &second, QWidget *b) {
    auto *group = new QGroupBox(title, parent);
    auto *form = new QFormLayout(group);
    form->addRow(first, a);
    form->addRow(second, b);
    return group;
}

// The font boxes only display; the font is changed through the Change Font buttons, which go
// through chooseFont().
QLineEdit *readOnlyBox(QWidget *parent, const QString &name, const QString &accessible) {
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setAccessibleName(accessible);
    box->setReadOnly(true);
    return box;
}

} // namespace

LabelDialog::LabelDialog(LabelRec &definition, const QList<FieldListComposer::Field> &fields, bool oneRecord,
                         const QString &programFolder, const QString &listPath, QWidget *parent)
    : PrintSetupDialog(QStringLiteral("LabelDlg"), kCaption, oneRecord, parent), m_def(definition),
      m_oneRecord(oneRecord), m_programFolder(programFolder), m_listPath(listPath) {

    // --- Fields
    m_fields = new FieldListPanel(fields);
    m_tabs->addTab(m_fields, QStringLiteral("Fields"));

    // --- Page
    auto *pageTab = new QWidget;
    // box() creates each NumberBox with the dialog as parent; adding it to a tab's layout below
    // moves it into that tab.
    m_pageWidth = box(QStringLiteral("E_PageWidth"), QStringLiteral("Page width"));
    m_pageHeight = box(QStringLiteral("E_PageHeight"), QStringLiteral("Page height"));
    m_paper = new QComboBox(pageTab);
    m_paper->setObjectName(QStringLiteral("CB_Paper"));
    m_paper->setAccessibleName(QStringLiteral("Paper"));
    // The item order matters: the current index is stored as paperSize and compared with
    // LabelRec's Letter, Legal, A4 and CustomPaper values in paperChosen() and unitsChosen().
    m_paper->addItems(
        {QStringLiteral("Letter"), QStringLiteral("Legal"), QStringLiteral("A4"), QStringLiteral("Custom")});
    auto *size = new QGroupBox(QStringLiteral("Page Size in Units"), pageTab);
    auto *sizeForm = new QFormLayout(size);
    sizeForm->addRow(m_paper);
    sizeForm->addRow(QStringLiteral("Width:"), m_pageWidth);
    sizeForm->addRow(QStringLiteral("Height:"), m_pageHeight);
    m_picture = new PagePicture(pageTab);
    auto *pageLayout = new QGridLayout(pageTab);
    pageLayout->addWidget(radioGroup(QStringLiteral("Page Orientation"), QStringLiteral("RG_Orientation"),
                                     {QStringLiteral("Portrait"), QStringLiteral("Landscape")},
                                     m_orientation),
                          0, 0);
    pageLayout->addWidget(radioGroup(QStringLiteral("Units Of Measure"), QStringLiteral("RG_Units"),
                                     {QStringLiteral("inches"), QStringLiteral("centimeters")}, m_units),
                          1, 0);
    pageLayout->addWidget(size, 0, 1);
    pageLayout->addWidget(m_picture, 1, 1);
    m_tabs->addTab(pageTab, QStringLiteral("Page"));

    // --- Labels
    auto *labelsTab = new QWidget;
    QGroupBox *kindBox = radioGroup(
        QStringLiteral("LabelType"), QStringLiteral("RG_LabelType"),
        {QStringLiteral("Avery (North America)"), QStringLiteral("Avery (Europe)"), QStringLiteral("Custom")},
        m_kind);
    m_stock = new QComboBox(kindBox);
    m_stock->setObjectName(QStringLiteral("CB_Stock"));
    m_stock->setAccessibleName(QStringLiteral("Label stock"));
    m_stock->setToolTip(QStringLiteral("AVERY Label Type"));
    // Editable so a stock name can be typed; NoInsert keeps typed names out of the item list,
    // which applyStockKind() fills from the stock file.
    m_stock->setEditable(true);
    m_stock->setInsertPolicy(QComboBox::NoInsert);
    kindBox->layout()->addWidget(m_stock);
    m_shapeBox = radioGroup(
        QStringLiteral("Shape"), QStringLiteral("RG_Shape"),
        {QStringLiteral("Round Rect."), QStringLiteral("Rectangle"), QStringLiteral("Round")}, m_shape);
    m_labelWidth = box(QStringLiteral("E_LabelWidth"), QStringLiteral("Label width"));
    m_labelHeight = box(QStringLiteral("E_LabelHeight"), QStringLiteral("Label height"));
    // The false argument makes a Count box for whole numbers instead of a Decimal one.
    m_across = box(QStringLiteral("E_Across"), QStringLiteral("Labels across"), false);
    m_down = box(QStringLiteral("E_Down"), QStringLiteral("Labels down"), false);
    m_pitchAcross = box(QStringLiteral("E_PitchAcross"), QStringLiteral("Horizontal pitch"));
    m_pitchDown = box(QStringLiteral("E_PitchDown"), QStringLiteral("Vertical pitch"));
    m_sheetLeft = box(QStringLiteral("E_SheetLeft"), QStringLiteral("Page margin left"));
    m_sheetTop = box(QStringLiteral("E_SheetTop"), QStringLiteral("Page margin top"));
    m_fromLabel = box(QStringLiteral("E_FromLabel"), QStringLiteral("Print From Label"), false);
    m_copies = box(QStringLiteral("E_Copies"), QStringLiteral("Copies"), false);
    m_perLabel = box(QStringLiteral("E_RecordsPerLabel"), QStringLiteral("Records Per Label"), false);
    m_fromLabel->setMaxLength(3);
    m_copies->setMaxLength(3);
    m_perLabel->setMaxLength(2);
    auto *counters = new QFormLayout;
    counters->addRow(QStringLiteral("Print From Label #:"), m_fromLabel);
    counters->addRow(QStringLiteral("Copies:"), m_copies);
    counters->addRow(QStringLiteral("Records Per Label:"), m_perLabel);
    auto *labelsLayout = new QGridLayout(labelsTab);
    labelsLayout->addWidget(kindBox, 0, 0);
    labelsLayout->addWidget(m_shapeBox, 0, 1);
    labelsLayout->addWidget(pairBox(labelsTab, QStringLiteral("Label Size [Units]"), QStringLiteral("Width:"),
                                    m_labelWidth, QStringLiteral("Height:"), m_labelHeight),
                            1, 0);
    labelsLayout->addWidget(pairBox(labelsTab, QStringLiteral("Number Of Labels On One Page"),
                                    QStringLiteral("Across:"), m_across, QStringLiteral("Down:"), m_down),
                            1, 1);
    labelsLayout->addWidget(pairBox(labelsTab, QStringLiteral("Label Pitch [Units] (size+gap)"),
                                    QStringLiteral("Horiz.:"), m_pitchAcross, QStringLiteral("Vert.:"),
                                    m_pitchDown),
                            2, 0);
    labelsLayout->addWidget(pairBox(labelsTab, QStringLiteral("Page Margins [Units]"),
                                    QStringLiteral("Left:"), m_sheetLeft, QStringLiteral("Top:"), m_sheetTop),
                            2, 1);
    labelsLayout->addLayout(counters, 3, 0, 1, 2);
    m_tabs->addTab(labelsTab, QStringLiteral("Labels"));

    // --- Body
    auto *bodyTab = new QWidget;
    m_bodyLeft = box(QStringLiteral("E_BodyLeft"), QStringLiteral("Body left margin"));
    m_bodyTop = box(QStringLiteral("E_BodyTop"), QStringLiteral("Body top margin"));
    m_bodyName = readOnlyBox(bodyTab, QStringLiteral("E_BodyFontName"), QStringLiteral("Font Name"));
    m_bodyStyle = readOnlyBox(bodyTab, QStringLiteral("E_BodyFontStyle"), QStringLiteral("Font Style"));
    m_bodySize = readOnlyBox(bodyTab, QStringLiteral("E_BodyFontSize"), QStringLiteral("Font Size"));
    auto *bodyFont = new QGroupBox(QStringLiteral("Text Font"), bodyTab);
    auto *bodyFontForm = new QFormLayout(bodyFont);
    bodyFontForm->addRow(QStringLiteral("Font Name:"), m_bodyName);
    bodyFontForm->addRow(QStringLiteral("Font Style:"), m_bodyStyle);
    bodyFontForm->addRow(QStringLiteral("Font Size:"), m_bodySize);
    QPushButton *bodyChange = pushButton(bodyFont, QStringLiteral("Change Font"),
                                         QStringLiteral("B_BodyFont"), QStringLiteral("Select Font"));
    bodyFontForm->addRow(bodyChange);
    // false edits the body font, true the header/footer font; both work on the m_fonts copy.
    connect(bodyChange, &QPushButton::clicked, this, [this] { chooseFont(false); });
    auto *bodyLayout = new QVBoxLayout(bodyTab);
    bodyLayout->addWidget(pairBox(bodyTab, QStringLiteral("Body Text Margins [Units]"),
                                  QStringLiteral("Left:"), m_bodyLeft, QStringLiteral("Top:"), m_bodyTop));
    bodyLayout->addWidget(bodyFont);
    m_tabs->addTab(bodyTab, QStringLiteral("Body"));

    // --- Header/Footer
    auto *headerTab = new QWidget;
    m_headerLines = new QPlainTextEdit(headerTab);
    m_headerLines->setObjectName(QStringLiteral("M_Header"));
    m_headerLines->setAccessibleName(QStringLiteral("Header/Footer Text"));
    m_headerLeft = box(QStringLiteral("E_HeaderLeft"), QStringLiteral("Header left margin"));
    m_headerTop = box(QStringLiteral("E_HeaderTop"), QStringLiteral("Header top margin"));
    m_headerName = readOnlyBox(headerTab, QStringLiteral("E_HeaderFontName"), QStringLiteral("Font Name"));
    m_headerStyle = readOnlyBox(headerTab, QStringLiteral("E_HeaderFontStyle"), QStringLiteral("Font Style"));
    m_headerSize = readOnlyBox(headerTab, QStringLiteral("E_HeaderFontSize"), QStringLiteral("Font Size"));
    auto *headerFont = new QGroupBox(QStringLiteral("Header/Footer Font"), headerTab);
    auto *headerFontForm = new QFormLayout(headerFont);
    headerFontForm->addRow(QStringLiteral("Font Name:"), m_headerName);
    headerFontForm->addRow(QStringLiteral("Font Style:"), m_headerStyle);
    headerFontForm->addRow(QStringLiteral("Font Size:"), m_headerSize);
    QPushButton *headerChange = pushButton(headerFont, QStringLiteral("Change Font"),
                                           QStringLiteral("B_HeaderFont"), QStringLiteral("Select Font"));
    headerFontForm->addRow(headerChange);
    connect(headerChange, &QPushButton::clicked, this, [this] { chooseFont(true); });
    auto *headerLayout = new QGridLayout(headerTab);
    headerLayout->addWidget(new QLabel(QStringLiteral("Header/Footer Text:"), headerTab), 0, 0);
    headerLayout->addWidget(m_headerLines, 1, 0, 2, 1);
    headerLayout->addWidget(pairBox(headerTab, QStringLiteral("Header/Footer Margins [Units]"),
                                    QStringLiteral("Left:"), m_headerLeft, QStringLiteral("Top:"),
                                    m_headerTop),
                            1, 1);
    headerLayout->addWidget(headerFont, 2, 1);
    m_tabs->addTab(headerTab, QStringLiteral("Header/Footer"));

    // --- Logo
    auto *logoTab = new QWidget;
    m_logoLeft = box(QStringLiteral("E_LogoLeft"), QStringLiteral("Logo left"));
    m_logoTop = box(QStringLiteral("E_LogoTop"), QStringLiteral("Logo top"));
    m_logoFile = new QLineEdit(logoTab);
    m_logoFile->setObjectName(QStringLiteral("E_LogoFile"));
    m_logoFile->setAccessibleName(QStringLiteral("Logo File Name"));
    QPushButton *logoSelect = pushButton(logoTab, QStringLiteral("Select"), QStringLiteral("B_LogoSelect"),
                                         QStringLiteral("Select Logo File"));
    // An empty name from the file prompt leaves the current logo file name in the box.
    connect(logoSelect, &QPushButton::clicked, this, [this] {
        const QString file =
            prompt().chooseFileToOpen(QStringLiteral("Select Logo File"), QStringLiteral("*.bmp"));
        if (!file.isEmpty())
            m_logoFile->setText(file);
    });
    auto *logoLayout = new QVBoxLayout(logoTab);
    logoLayout->addWidget(pairBox(logoTab, QStringLiteral("Logo Position [Units]"), QStringLiteral("Left:"),
                                  m_logoLeft, QStringLiteral("Top:"), m_logoTop));
    logoLayout->addWidget(new QLabel(QStringLiteral("Logo File Name (BMP):"), logoTab));
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(m_logoFile);
    fileRow->addWidget(logoSelect);
    logoLayout->addLayout(fileRow);
    logoLayout->addStretch();
    m_tabs->addTab(logoTab, QStringLiteral("Logo"));

    finishFrame({Button::Print, Button::Close, Button::Help, Button::Load, Button::Save, Button::Preview,
                 Button::Select},
                {QStringLiteral("Print Labels On Selected Printer"),
                 QStringLiteral("Preview Labels On Screen"),
                 QStringLiteral("Load Label Template From Disk File"),
                 QStringLiteral("Save Label Template To Disk File")},
                kHelpTopic);
    connect(m_orientation, &QButtonGroup::idClicked, this, &LabelDialog::orientationChosen);
    connect(m_units, &QButtonGroup::idClicked, this, &LabelDialog::unitsChosen);
    connect(m_paper, &QComboBox::currentIndexChanged, this, &LabelDialog::paperChosen);
    // A click on a kind counts as a user choice, so a stock name the new kind's file does not
    // offer is replaced by that file's first name.
    connect(m_kind, &QButtonGroup::idClicked, this, [this] { applyStockKind(true); });
    // A stock applies when it is chosen, on Enter and on leaving the box; not on every key.
    connect(m_stock, &QComboBox::activated, this, &LabelDialog::applyStock);
    // Skipped while the dialog fills the box itself, and for Custom, which has no stock file to
    // look the name up in.
    connect(m_stock->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (!m_filling && checkedOf(m_kind) != LabelRec::CustomStock)
            applyStock();
    });
    // Leaving any of the three counters runs the same check, which only repairs Copies.
    for (NumberBox *counter : {m_fromLabel, m_copies, m_perLabel})
        connect(counter, &QLineEdit::editingFinished, this, &LabelDialog::countersLeft);
    // The job buttons are enabled only while at least one line is included; this runs after every
    // refresh of the panel.
    m_fields->changed = [this] { setJobButtonsEnabled(m_fields->composer().lineCount() > 0); };

    // fromDefinition() runs first so the boxes hold the record. Copies is not part of the record
    // and starts at 1 each time. applyStockKind() runs last without userChoice, so a stored stock
    // name is kept and, for a stock kind, its geometry is applied over the stored measures.
    fromDefinition();
    m_copies->setText(QStringLiteral("1"));
    m_fields->composer().setFieldSelection(0);
    m_fields->refresh();
    showFirstTab();
    applyStockKind();
}

LabelDialog::~LabelDialog() = default;

// decimal picks a Decimal box for measures and false a Count box for whole numbers; the box is
// parented to the dialog until a layout takes it.
NumberBox *LabelDialog::box(const QString &name, const QString &accessible, bool decimal) {
    auto *b = new NumberBox(decimal ? NumberBox::Kind::Decimal : NumberBox::Kind::Count, this);
    b->setObjectName(name);
    b->setAccessibleName(accessible);
    return b;
}

// Any text that is not a whole number of at least 1 counts as one copy: "3" gives 3, while "", "x"
// and "0" all give 1.
int LabelDialog::copies() const {
    bool ok = false;
    const int n = m_copies->text().toInt(&ok);
    return ok && n >= 1 ? n : 1;
}

// Only a text that is not a number is reset, e.g. empty becomes "1"; "0" stays in the box, and
// copies() still reads it as 1.
void LabelDialog::countersLeft() {
    bool ok = false;
    m_copies->text().toInt(&ok);
    if (!ok)
        m_copies->setText(QStringLiteral("1"));
}

// Shows the name, style and size from the working copy m_fonts in the read-only boxes of both font
// groups.
void LabelDialog::showFonts() {
    m_bodyName->setText(m_fonts.bodyFontName);
    m_bodyStyle->setText(ReportDialog::fontStyleText(m_fonts.bodyFontStyle));
    m_bodySize->setText(QString::number(m_fonts.bodyFontSize));
    m_headerName->setText(m_fonts.headerFontName);
    m_headerStyle->setText(ReportDialog::fontStyleText(m_fonts.headerFontStyle));
    m_headerSize->setText(QString::number(m_fonts.headerFontSize));
}

// m_filling stays set for the whole fill, so unitsChosen() and the stock box's edit handler ignore
// what is set here.
void LabelDialog::fromDefinition() {
    m_filling = true;
    const LabelRec &d = m_def;
    check(m_kind, d.stockKind);
    check(m_shape, d.labelShape);
    m_stock->setEditText(d.stockName);
    // Each box is bound to its record field by pointer; toDefinition() walks the same pairs the
    // other way, so the two lists must stay in step.
    for (const auto &[target, text] : {std::pair{m_labelWidth, &d.labelWidth},
                                       {m_labelHeight, &d.labelHeight},
                                       {m_pitchAcross, &d.pitchAcross},
                                       {m_pitchDown, &d.pitchDown},
                                       {m_sheetLeft, &d.sheetLeft},
                                       {m_sheetTop, &d.sheetTop},
                                       {m_bodyLeft, &d.bodyLeft},
                                       {m_bodyTop, &d.bodyTop},
                                       {m_headerLeft, &d.headerLeft},
                                       {m_headerTop, &d.headerTop},
                                       {m_logoLeft, &d.logoLeft},
                                       {m_logoTop, &d.logoTop},
                                       {m_pageWidth, &d.pageWidth},
                                       {m_pageHeight, &d.pageHeight}})
        target->setText(ReportRec::normalisedMeasure(*text));
    m_across->setText(d.across);
    m_down->setText(d.down);
    m_fromLabel->setText(d.fromLabel);
    m_perLabel->setText(QString::number(d.recordsPerLabel));
    // m_fonts takes a full copy of the record, but only its font fields are used: Change Font
    // edits them and toDefinition() copies just those back.
    m_fonts = d;
    showFonts();
    m_headerLines->setPlainText(d.headerLines.join(QLatin1Char('\n')));
    m_logoFile->setText(d.logoFile);
    // m_orientationShown records the orientation the measures are laid out for, so
    // orientationChosen() swaps pairs only on a real change.
    check(m_orientation, d.orientation);
    m_orientationShown = checkedOf(m_orientation);
    check(m_units, d.units);
    // Records the units the boxes now hold; unitsChosen() compares against this to decide whether
    // to convert.
    m_centimetres = d.units == LabelRec::Centimeters;
    m_fields->composer().setLabelFields(QList<int>(d.labelFields.begin(), d.labelFields.end()));
    // Signals are blocked so the index change does not run paperChosen() here. qBound keeps a
    // stored value inside the list, e.g. a negative paperSize shows the first item, Letter.
    m_paper->blockSignals(true);
    m_paper->setCurrentIndex(qBound(0, int(d.paperSize), int(LabelRec::CustomPaper)));
    m_paper->blockSignals(false);
    // Called once by hand so the page size boxes, their fixed state and the picture match the
    // stored paper and orientation.
    paperChosen();
    m_filling = false;
    m_fields->refresh();
}

// Boxes are written back as typed, without normalising. Only Records Per Label is checked: a value
// that is not a number or is below 1 is stored as 1.
void LabelDialog::toDefinition() {
    LabelRec &d = m_def;
    d.stockKind = checkedOf(m_kind);
    d.labelShape = checkedOf(m_shape);
    d.stockName = m_stock->currentText();
    for (const auto &[source, text] : {std::pair{m_labelWidth, &d.labelWidth},
                                       {m_labelHeight, &d.labelHeight},
                                       {m_pitchAcross, &d.pitchAcross},
                                       {m_pitchDown, &d.pitchDown},
                                       {m_sheetLeft, &d.sheetLeft},
                                       {m_sheetTop, &d.sheetTop},
                                       {m_bodyLeft, &d.bodyLeft},
                                       {m_bodyTop, &d.bodyTop},
                                       {m_headerLeft, &d.headerLeft},
                                       {m_headerTop, &d.headerTop},
                                       {m_logoLeft, &d.logoLeft},
                                       {m_logoTop, &d.logoTop},
                                       {m_pageWidth, &d.pageWidth},
                                       {m_pageHeight, &d.pageHeight}})
        *text = source->text();
    d.across = m_across->text();
    d.down = m_down->text();
    d.fromLabel = m_fromLabel->text();
    bool ok = false;
    const int perLabel = m_perLabel->text().toInt(&ok);
    d.recordsPerLabel = ok && perLabel >= 1 ? perLabel : 1;
    d.bodyFontName = m_fonts.bodyFontName;
    d.bodyFontStyle = m_fonts.bodyFontStyle;
    d.bodyFontSize = m_fonts.bodyFontSize;
    d.bodyFontColor = m_fonts.bodyFontColor;
    d.headerFontName = m_fonts.headerFontName;
    d.headerFontStyle = m_fonts.headerFontStyle;
    d.headerFontSize = m_fonts.headerFontSize;
    d.headerFontColor = m_fonts.headerFontColor;
    const QString header = m_headerLines->toPlainText();
    // An empty text gives no header lines instead of one empty line, because splitting an empty
    // string yields one empty element.
    d.headerLines = header.isEmpty() ? QStringList() : header.split(QLatin1Char('\n'));
    d.logoFile = m_logoFile->text();
    d.orientation = checkedOf(m_orientation);
    d.units = uint8_t(checkedOf(m_units));
    d.paperSize = m_paper->currentIndex();
    const QList<int> entries = m_fields->composer().labelFields();
    d.labelFields = QList<int32_t>(entries.begin(), entries.end());
}

// Reached on accept and on reject alike, so the record takes the boxes' values even when the
// dialog is closed without printing.
void LabelDialog::done(int result) {
    toDefinition();
    QDialog::done(result);
}

// For a kind backed by a stock file, refills the stock box from that file; a file that cannot be
// read reports an error and switches to Custom. Afterwards Custom shows the geometry boxes as
// editable and enables the shape choice, while a stock kind hides nothing but the shape choice and
// applies the current stock.
void LabelDialog::applyStockKind(bool userChoice) {
    const int kind = checkedOf(m_kind);
    if (kind != LabelRec::CustomStock) {
        const QString path = LabelStock::filePathOf(kind, m_programFolder);
        LabelStock stock;
        if (!stock.load(path)) {
            prompt().error(LabelStock::kFileUnreadable + path);
            check(m_kind, LabelRec::CustomStock);
        } else {
            const QString text = m_stock->currentText();
            m_filling = true;
            m_stock->clear();
            m_stock->addItems(stock.names());
            // When the user switches the kind, a name the file does not offer (the other kind's
            // stock) gives way to the file's first.
            const bool replace = text.isEmpty() || (userChoice && !stock.names().contains(text));
            // With userChoice false (start or load), a stored name missing from the file is kept,
            // e.g. a stored name from the other kind stays and applyStock() then reports it has no
            // section. When the file lists no names, the old text stays.
            m_stock->setEditText(replace && !stock.names().isEmpty() ? stock.names().front() : text);
            m_filling = false;
        }
    }
    // The kind is read again because a failed load above may have switched it to Custom.
    const bool custom = checkedOf(m_kind) == LabelRec::CustomStock;
    m_stock->setVisible(!custom);
    for (NumberBox *b :
         {m_labelWidth, m_labelHeight, m_pitchAcross, m_pitchDown, m_sheetLeft, m_sheetTop, m_across, m_down})
        setFixed(b, !custom);
    // For a stock kind the shape comes from the stock's section, so the user may choose it only
    // for Custom.
    m_shapeBox->setEnabled(custom);
    if (!custom)
        applyStock();
}

// Looks up the current stock name in the kind's file. A name without a section reports an error
// and switches to Custom, which leaves the boxes as they are but editable.
void LabelDialog::applyStock() {
    const int kind = checkedOf(m_kind);
    if (kind == LabelRec::CustomStock)
        return;
    LabelStock stock;
    stock.load(LabelStock::filePathOf(kind, m_programFolder));
    const auto section = stock.section(m_stock->currentText());
    if (!section) {
        prompt().error(LabelStock::kNoSection);
        check(m_kind, LabelRec::CustomStock);
        applyStockKind();
        return;
    }
    // The geometry is built in a scratch record carrying the dialog's current units into
    // applySection, with the Europe flag set only for the AveryEurope kind.
    LabelRec geometry;
    geometry.units = uint8_t(checkedOf(m_units));
    LabelStock::applySection(geometry, *section, kind == LabelRec::AveryEurope);
    check(m_shape, geometry.labelShape);
    check(m_orientation, geometry.orientation);
    // The stock's orientation becomes the shown one, so its measures are not swapped again by a
    // later orientation click.
    m_orientationShown = geometry.orientation;
    m_labelWidth->setText(geometry.labelWidth);
    m_labelHeight->setText(geometry.labelHeight);
    m_pitchAcross->setText(geometry.pitchAcross);
    m_pitchDown->setText(geometry.pitchDown);
    m_sheetLeft->setText(geometry.sheetLeft);
    m_sheetTop->setText(geometry.sheetTop);
    m_across->setText(geometry.across);
    m_down->setText(geometry.down);
    // Rewrites the page size and redraws the picture in the stock's orientation.
    paperChosen();
}

// Switching orientation swaps each width/height pair, e.g. labels 2.625 wide and 1 high become 1
// wide and 2.625 high; a click on the orientation already shown only refreshes the page.
void LabelDialog::orientationChosen() {
    const int now = checkedOf(m_orientation);
    if (now != m_orientationShown) {
        m_orientationShown = now;
        auto swap = [](QLineEdit *a, QLineEdit *b) {
            const QString t = a->text();
            a->setText(b->text());
            b->setText(t);
        };
        swap(m_labelWidth, m_labelHeight);
        swap(m_pitchAcross, m_pitchDown);
        swap(m_sheetLeft, m_sheetTop);
        swap(m_across, m_down);
    }
    paperChosen();
}

// For a standard paper the page size is written in the boxes' current units, and the boxes are
// marked fixed; Custom leaves their text as it is and editable. The picture shows A4 as Letter and
// Custom as no paper.
void LabelDialog::paperChosen() {
    const bool cm = m_centimetres;
    const int paper = m_paper->currentIndex();
    auto set = [this](double w, double h) {
        m_pageWidth->setText(LabelStock::generalText(w));
        m_pageHeight->setText(LabelStock::generalText(h));
    };
    // Letter in centimetres gives 8.5 × 2.54 = 21.59 by 11 × 2.54 = 27.94; A4 is the reverse case,
    // 21/2.54 ≈ 8.27 by 29.7/2.54 ≈ 11.69 in inches.
    const double k = cm ? 2.54 : 1.0;
    switch (paper) {
    case LabelRec::Letter: set(8.5 * k, 11 * k); break;
    case LabelRec::Legal: set(8.5 * k, 14 * k); break;
    case LabelRec::A4: cm ? set(21, 29.7) : set(21 / 2.54, 29.7 / 2.54); break;
    default: break;
    }
    const bool fixed = paper != LabelRec::CustomPaper;
    setFixed(m_pageWidth, fixed);
    setFixed(m_pageHeight, fixed);
    m_picture->set(paper == LabelRec::Legal         ? PagePicture::Paper::Legal
                   : paper == LabelRec::CustomPaper ? PagePicture::Paper::None
                                                    : PagePicture::Paper::Letter,
                   checkedOf(m_orientation) == LabelRec::Landscape);
}

// Converts every measure box when the units really change: inches to centimetres multiply by 2.54,
// back divide by 2.54, e.g. 1 becomes 2.54 and 2.54 becomes 1. Empty boxes stay empty.
void LabelDialog::unitsChosen() {
    const bool toCentimetres = checkedOf(m_units) == LabelRec::Centimeters;
    if (m_filling || toCentimetres == m_centimetres)
        return;
    m_centimetres = toCentimetres;
    const double factor = toCentimetres ? 2.54 : 1 / 2.54;
    for (NumberBox *b : {m_labelWidth, m_labelHeight, m_pitchAcross, m_pitchDown, m_sheetLeft, m_sheetTop,
                         m_bodyLeft, m_bodyTop, m_headerLeft, m_headerTop, m_logoLeft, m_logoTop})
        if (!b->text().isEmpty())
            b->setText(LabelStock::generalText(ReportRec::readMeasure(b->text()) * factor));
    const int paper = m_paper->currentIndex();
    // A standard paper returning to its own units gets its exact size instead of a round trip
    // through the factor, e.g. Letter goes back to 8.5 by 11 rather than 21.59/2.54.
    if (!toCentimetres && paper == LabelRec::Letter) {
        m_pageWidth->setText(LabelStock::generalText(8.5));
        m_pageHeight->setText(QStringLiteral("11"));
    } else if (!toCentimetres && paper == LabelRec::Legal) {
        m_pageWidth->setText(LabelStock::generalText(8.5));
        m_pageHeight->setText(QStringLiteral("14"));
    } else if (toCentimetres && paper == LabelRec::A4) {
        m_pageWidth->setText(QStringLiteral("21"));
        m_pageHeight->setText(LabelStock::generalText(29.7));
    } else {
        // Any other case, such as Custom or Letter going to centimetres, converts the page boxes
        // by the factor like the others.
        for (NumberBox *b : {m_pageWidth, m_pageHeight})
            b->setText(LabelStock::generalText(ReportRec::readMeasure(b->text()) * factor));
    }
}

// Builds a QFont from the working copy; style is a bit set, 1 bold, 2 italic, 4 underline, 8
// strike-out, e.g. 3 is bold italic. Cancelling leaves the font unchanged; the size is kept at 1
// or more both ways.
void LabelDialog::chooseFont(bool header) {
    QString &name = header ? m_fonts.headerFontName : m_fonts.bodyFontName;
    uint8_t &style = header ? m_fonts.headerFontStyle : m_fonts.bodyFontStyle;
    int32_t &size = header ? m_fonts.headerFontSize : m_fonts.bodyFontSize;
    QFont font(name);
    font.setPointSize(qMax(1, int(size)));
    font.setBold(style & 0x1);
    font.setItalic(style & 0x2);
    font.setUnderline(style & 0x4);
    font.setStrikeOut(style & 0x8);
    if (!prompt().chooseFont(QStringLiteral("Font"), font))
        return;
    name = font.family();
    style = uint8_t((font.bold() ? 0x1 : 0) | (font.italic() ? 0x2 : 0) | (font.underline() ? 0x4 : 0) |
                    (font.strikeOut() ? 0x8 : 0));
    size = qMax(1, font.pointSize());
    showFonts();
}

// The record is written first so the print handler reads the current boxes; copies goes separately
// because the record does not hold it.
void LabelDialog::startJob(bool preview) {
    toDefinition();
    if (printRequested)
        printRequested(preview, copies());
}

// The load dialog is given m_def. On accept the widgets are rebuilt from it, the first tab and the
// first field and line are selected, and the stock kind is applied again so a stock's geometry
// overrides the loaded measures.
void LabelDialog::load() {
    LabelLoadDialog dialog(m_listPath, m_def, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    fromDefinition();
    m_tabs->setCurrentIndex(0);
    m_fields->composer().setFieldSelection(0);
    m_fields->composer().setLineSelection(0);
    m_fields->refresh();
    applyStockKind();
}

// Reads the list file each time so the new name is checked against the names on disk. A cancelled
// name prompt saves nothing.
void LabelDialog::save() {
    LabelList list;
    list.loadList(m_listPath);
    QString name;
    if (!askNewName(list.names(), name))
        return;
    toDefinition();
    // A copy gets the new name and is appended; m_def itself keeps its old name, and the whole
    // list is written back to the file.
    LabelRec saved = m_def;
    saved.name = name;
    list.append(saved);
    list.saveList(m_listPath);
}

} // namespace gb::printing
