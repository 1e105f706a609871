#pragma once

#include "html/htmllist.h"

#include <QDialog>
#include <functional>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace gb::html {

// "Load Template" / "Save Template": the saved HTML report definitions (htmls1.dat) by name,
// with the description of the one selected. Loading replaces the current definition by a copy
// of the chosen one; saving appends a copy of the current definition under the name typed,
// replacing one of that name after asking. Deletions are kept when the window closes with OK;
// the file is written then, and only when something was deleted or saved.
class HtmlTemplateDialog : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Load, Save };

    static inline const QString kLoadCaption = QStringLiteral("Load Template");
    static inline const QString kSaveCaption = QStringLiteral("Save Template");
    static inline const QString kNoName = QStringLiteral("You must enter Template Name!");
    static inline const QString kReplaceQuestion =
        QStringLiteral("Template already exists! Do you want to Replace it?");
    static inline const QString kDeleteQuestion =
        QStringLiteral("Are you sure you want to Delete selected Template?");
    static constexpr int kLoadHelpTopic = 229;
    static constexpr int kSaveHelpTopic = 230;

    // path: htmls1.dat of the data folder; current: the definition loaded into or saved.
    HtmlTemplateDialog(Mode mode, const QString &path, HtmlData &current, QWidget *parent = nullptr);

    // Called in save mode before the current definition is copied, so that the caller can
    // first take the settings from its own controls.
    void setTakeSettings(std::function<void()> take) { m_takeSettings = std::move(take); }

    QLineEdit *nameEdit() const { return m_name; }
    QListWidget *list() const { return m_list; }
    QPlainTextEdit *descriptionMemo() const { return m_description; }
    QPushButton *deleteButton() const { return m_delete; }
    QPushButton *detailsButton() const { return m_details; }
    const HtmlList &templates() const { return m_templates; }

    void deleteSelected();
    void showDetails();
    // OK: loads or saves as the mode says; stays open when the name is missing or the user
    // does not want a template replaced.
    void acceptChoice();

private:
    int selectedRow() const;
    void showSelected();
    bool saveTemplate();
    void writeList();

    Mode m_mode;
    QString m_path;
    HtmlData &m_current;
    HtmlList m_templates;
    bool m_changed = false;
    std::function<void()> m_takeSettings;
    QLineEdit *m_name = nullptr;
    QListWidget *m_list = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_details = nullptr;
};

} // namespace gb::html
