/*
 * Holds the fixed table of the record's fields and the helpers that read it: for each field, its
 * number, kind, caption, page, lookup table, editor and caption geometry, tab order and hint.
 * recordFields builds the table once, on first use. recordField, defaultCaptions and
 * completeCaptions read from it. RecordSchema overlays the captions and date formats loaded per
 * database or user, falling back to the built-in ones when an entry is missing or out of range.
 */
#include "store/recordschema.h"

namespace gb::store {

namespace {

const QString kEmailHint =
    QStringLiteral("E-Mail field - see Help on how to link it with E-Mail Applications");
const QString kWebHint =
    QStringLiteral("Internet Address Field - see Help on how to use it with your Web Browser");

// listFile stays empty for every field that passes none, so only the five lookups get a table.
FieldDescriptor describe(int number, FieldKind kind, const char *caption, int tab, QRect editor, int tabOrder,
                         QPoint captionAt, const QString &hint = QString(), const char *listFile = nullptr) {
    FieldDescriptor d;
    d.number = number;
    d.kind = kind;
    d.caption = QString::fromLatin1(caption);
    d.tab = tab;
    d.listFile = listFile ? QString::fromLatin1(listFile) : QString();
    d.editor = editor;
    d.tabOrder = tabOrder;
    d.captionAt = captionAt;
    d.hint = hint;
    return d;
}

QVector<FieldDescriptor> makeFields() {
    using K = FieldKind;
    const QString &text = kTextHint;
    // Entries are in number order with no gaps, which recordField relies on when it indexes number
    // - 1.
    return {
        describe(1, K::Text, "Name:", 1, {6, 20, 257, 24}, 0, {7, 6}, text),
        describe(2, K::Lookup, "Producer:", 1, {70, 53, 193, 24}, 1, {6, 58}, {}, "list1.dbf"),
        describe(3, K::Lookup, "Category:", 1, {70, 84, 193, 24}, 2, {6, 89}, {}, "list2.dbf"),
        describe(4, K::Text, "Item Symbol:", 1, {6, 127, 115, 24}, 3, {7, 113}, text),
        describe(5, K::Text, "Serial #:", 1, {126, 127, 137, 24}, 4, {127, 113}, text),
        describe(6, K::Date, "Purchase Date:", 1, {6, 169, 115, 24}, 5, {7, 155}),
        describe(7, K::Date, "Installation Date:", 1, {6, 209, 115, 24}, 6, {7, 195}),
        // Free text: people write "3 years" or "lifetime" here as often as a date.
        describe(8, K::Text, "Warranty Expiry Date:", 1, {6, 249, 115, 24}, 7, {7, 235}, text),
        describe(9, K::Currency, "Price:", 1, {6, 289, 115, 24}, 8, {7, 275}),
        describe(10, K::Picture, "Small Picture:", 1, {126, 169, 137, 145}, 9, {127, 155}),
        describe(11, K::Phone, "Phone Support:", 2, {6, 21, 112, 24}, 0, {7, 7}),
        describe(12, K::Email, "Email Support:", 2, {123, 21, 140, 24}, 1, {125, 7}, kEmailHint),
        describe(13, K::Web, "Internet:", 2, {70, 58, 193, 24}, 2, {6, 63}, kWebHint),
        describe(14, K::Text, "Short Note:", 2, {70, 93, 193, 24}, 3, {6, 98}, text),
        describe(15, K::Lookup, "Status:", 2, {70, 129, 193, 24}, 4, {6, 134}, {}, "list3.dbf"),
        describe(16, K::Lookup, "Custom 1:", 2, {70, 164, 193, 24}, 5, {6, 169}, {}, "list4.dbf"),
        describe(17, K::Text, "Custom 2:", 2, {70, 199, 193, 24}, 6, {6, 204}, text),
        describe(18, K::Currency, "Custom 3:", 2, {6, 246, 113, 24}, 7, {7, 232}),
        describe(19, K::Lookup, "Custom 4:", 2, {124, 246, 139, 24}, 8, {125, 232}, {}, "list5.dbf"),
        describe(20, K::Date, "Custom 5:", 2, {6, 290, 113, 24}, 9, {7, 276}),
        describe(21, K::Attachment, "Attachment:", 2, {124, 290, 139, 24}, 10, {125, 276}),
        describe(22, K::Notes, "Notes:", 3, {6, 18, 257, 301}, 0, {6, 4}, text),
        describe(23, K::Picture, "Picture:", 4, {6, 16, 260, 305}, 0, {8, 2}),
    };
}

} // namespace

bool isOneLineKind(FieldKind kind) {
    switch (kind) {
    case FieldKind::Text:
    case FieldKind::Lookup:
    case FieldKind::Phone:
    case FieldKind::Email:
    case FieldKind::Web:
    case FieldKind::Attachment: return true;
    case FieldKind::Date:
    case FieldKind::Currency:
    case FieldKind::Notes:
    case FieldKind::Picture: return false;
    }
    // Reached only for a value outside the enum's named kinds.
    return false;
}

int dateFieldPosition(int fieldNumber) {
    // Field 20 gives 2; field 8 gives -1.
    for (int k = 0; k < int(kDateFields.size()); ++k)
        if (kDateFields[size_t(k)] == fieldNumber)
            return k;
    return -1;
}

QString tabCaption(int tab) {
    return QStringLiteral("Part %1").arg(tab);
}

const QVector<FieldDescriptor> &recordFields() {
    // A function-local static, built on the first call and shared afterwards.
    static const QVector<FieldDescriptor> fields = makeFields();
    return fields;
}

bool isFieldNumber(int number) {
    return number >= 1 && number <= kFieldCount;
}

const FieldDescriptor &recordField(int number) {
    Q_ASSERT(isFieldNumber(number));
    // In a release build the assertion is gone, and an out-of-range number reads field 1 instead.
    return recordFields()[isFieldNumber(number) ? number - 1 : 0];
}

QStringList defaultCaptions() {
    QStringList out;
    out.reserve(kFieldCount);
    for (const FieldDescriptor &f : recordFields())
        out << f.caption;
    return out;
}

QStringList completeCaptions(const QStringList &fromFile) {
    QStringList out = fromFile.mid(0, kFieldCount);
    const QStringList defaults = defaultCaptions();
    // Each pass adds the default at the current size, so 20 lines from the file get the defaults
    // at positions 20, 21 and on up to kFieldCount - 1.
    while (out.size() < kFieldCount)
        out << defaults[out.size()];
    return out;
}

QString RecordSchema::caption(int fieldNumber) const {
    if (!isFieldNumber(fieldNumber))
        return QString();
    // A captions list shorter than the field number falls back to the built-in caption.
    return fieldNumber <= captions.size() ? captions[fieldNumber - 1] : recordField(fieldNumber).caption;
}

int RecordSchema::dateFormat(int fieldNumber) const {
    const int k = dateFieldPosition(fieldNumber);
    // A field that is not a date field, or that has no format stored for its slot, gives
    // MonthDayYear.
    if (k < 0 || k >= int(dateFormats.size()))
        return settings::MonthDayYear;
    const int format = dateFormats[size_t(k)];
    // Stored values outside MonthDayYear..YearOnly fall back too, so a damaged date.dat line
    // cannot select an unknown format.
    return format >= settings::MonthDayYear && format <= settings::YearOnly ? format : settings::MonthDayYear;
}

} // namespace gb::store
