#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QMenu;
class QWidget;

namespace gb::settings {
class TemplateList;
class CaptionTemplateList;
} // namespace gb::settings

namespace gb::shell {

inline const QString kLoadTemplateItem = QStringLiteral("&Load From Template");
inline const QString kSaveTemplateItem = QStringLiteral("&Save As Template");
inline const QString kDeleteTemplateItem = QStringLiteral("&Delete Template");
inline const QString kTemplateNameLabel = QStringLiteral("Template Name:");

// A menu item's text that shows "&" as it is (no shortcut letter).
QString menuText(const QString &text);
inline const QString kDuplicateTemplateName = QStringLiteral("Duplicate name - Template Not Saved!");
inline const QString kErrorLoadingTemplate = QStringLiteral("Error Loading Template.");
inline const QString kSaveLabelsCaption = QStringLiteral("Save Labels As Template");

// The template items every pop-up menu with saved templates ends with: "&Load From Template"
// and "&Delete Template" list the names (disabled while there are none), "&Save As Template"
// asks for a new one. The two submenus are named LoadTemplateMenu and DeleteTemplateMenu.
// Asks for the name of a new template under the given caption ("Save Header As Template", ...);
// the name without surrounding blanks, or empty when cancelled or left empty.
QString askTemplateName(const QString &caption);

void addTemplateItems(QMenu *menu, const QStringList &names, const std::function<void(const QString &)> &load,
                      const std::function<void()> &save, const std::function<void(const QString &)> &remove);

// --- The same over a template list, with the messages every family shows ---------------------

// Asks for a name under the caption and saves the family's state as a new template; a refusal
// shows "Duplicate name - Template Not Saved!". False when cancelled or refused.
bool saveAsTemplate(settings::TemplateList &list, const QString &caption);
// Loads the template of that name; a failure shows "Error Loading Template.".
bool loadTemplate(settings::TemplateList &list, const QString &name);

// The three items working on the list: loading by name, saving with saveAsTemplate, deleting
// template i for item i of "&Delete Template". prepare runs before each of them (a list that
// works on a control is pointed at it first); loaded after each load, with its result.
void addTemplateItems(QMenu *menu, settings::TemplateList &list, const QString &saveCaption,
                      const std::function<void()> &prepare, const std::function<void(bool)> &loaded);

// Caption templates, from the caption menu. Loading opens the picker ("Load Labels From
// Template") and loads the chosen file into the captions; a failure shows "Error Loading
// Template." (the captions are then those of labels.dat again). False when nothing was chosen,
// true when the captions were read again (also after a failure): the caller applies them and
// writes labels.dat.
bool loadCaptionTemplate(settings::CaptionTemplateList &list, QStringList &captions, QWidget *parent);
// Asks "Save Labels As Template" and saves the captions as a new template.
bool saveCaptionTemplate(settings::CaptionTemplateList &list, QStringList &captions);

} // namespace gb::shell
