#pragma once

#include "editors/ui/buttonedit.h"
#include "settings/currencytext.h"

#include <QColor>
#include <optional>

namespace gb::editors {

// The editor of a currency field: a right-aligned box showing its amount in the display
// format ",0.00" (the system's separators), in the positive colour for zero and positive
// amounts and in the negative colour when its text holds "-" or "(". Typing takes the digits,
// "-" and the decimal separator; leaving the box reads the text and shows it formatted. The
// button (the calculator) is shown but disabled for now.
class CurrencyEdit : public ButtonEdit {
    Q_OBJECT
public:
    // Texts the user sees.
    static inline const QString kHint = QStringLiteral("Numeric Field - Enter Number Here");

    explicit CurrencyEdit(QWidget *parent = nullptr);
    ~CurrencyEdit() override;

    // No value when the text is empty; otherwise the text read as a number (see readAmount);
    // a text that reads as no number gives the amount last shown.
    std::optional<double> amount() const;
    // Shows the amount formatted; no value empties the box.
    void setAmount(std::optional<double> amount);

    // Reads the text and shows it formatted: an empty text reads as 0 and shows "0.00"; a text
    // that is no number beeps and shows the amount last shown again.
    void reformat();

    // The separators the amount is written and read with; the system's by default.
    void setSeparators(settings::NumberSeparators separators);
    settings::NumberSeparators separators() const { return m_separators; }

    void setColors(const QColor &positive, const QColor &negative, const QColor &background);
    QColor positiveColor() const { return m_positive; }
    QColor negativeColor() const { return m_negative; }
    QColor backgroundColor() const { return m_background; }
    // The colour the text is drawn in now.
    QColor currentTextColor() const;

protected:
    bool acceptsCharacter(QChar c) const override;
    void leftEditor(Qt::FocusReason reason) override;

private:
    void applyColors();
    void showAmount(std::optional<double> amount);

    std::optional<double> m_shown; // the amount last shown
    settings::NumberSeparators m_separators = settings::NumberSeparators::system();
    QColor m_positive = Qt::blue;
    QColor m_negative = Qt::red;
    QColor m_background;
};

} // namespace gb::editors
