#pragma once

#include "settings/options.h"
#include "store/recordschema.h"

#include <QObject>
#include <QString>
#include <functional>

class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QWidget;

namespace gb::shell {

// The pop-up menu of the field editors that have none of their own: text, phone, currency and
// notes editors, and a variant for the lookup editors.
class FieldMenu : public QObject {
    Q_OBJECT
public:
    static constexpr int kHelpTopic = 36; // the text fields
    // Texts the user sees.
    static inline const QString kUndo = QStringLiteral("&Undo");
    static inline const QString kCut = QStringLiteral("Cu&t");
    static inline const QString kCopy = QStringLiteral("&Copy");
    static inline const QString kPaste = QStringLiteral("&Paste");
    static inline const QString kDelete = QStringLiteral("&Delete");
    static inline const QString kSelectAll = QStringLiteral("Select &All");
    static inline const QString kLoad = QStringLiteral("&Load");
    static inline const QString kSave = QStringLiteral("&Save");
    static inline const QString kFont = QStringLiteral("&Font...");
    static inline const QString kColor = QStringLiteral("C&olor...");
    static inline const QString kHelp = QStringLiteral("&Help");
    static inline const QString kEditList = QStringLiteral("&Edit List...");
    static inline const QString kAutoFill = QStringLiteral("Auto-F&ill");

    explicit FieldMenu(settings::UserOptions &options, QObject *parent = nullptr);

    // Gives an editor of this kind its menu; kinds with menus of their own are left alone.
    void attach(QWidget *editor, store::FieldKind kind);
    static bool hasFieldMenu(store::FieldKind kind);
    // The menu as it is when it opens on the editor (not shown); the caller owns it.
    QMenu *build(QWidget *editor);

    // The one-line (false) or multi-line (true) field font was changed through "&Font...".
    std::function<void(bool multiLine)> fontChanged;

private:
    void loadText(QPlainTextEdit *memo);
    void saveText(QPlainTextEdit *memo);
    void chooseFont(QWidget *editor, bool multiLine);

    settings::UserOptions &m_options;
};

} // namespace gb::shell
