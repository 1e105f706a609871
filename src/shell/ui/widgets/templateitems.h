#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QMenu;

namespace gb::shell {

inline const QString kLoadTemplateItem = QStringLiteral("&Load From Template");
inline const QString kSaveTemplateItem = QStringLiteral("&Save As Template");
inline const QString kDeleteTemplateItem = QStringLiteral("&Delete Template");
inline const QString kTemplateNameLabel = QStringLiteral("Template Name:");

// The template items every pop-up menu with saved templates ends with: "&Load From Template"
// and "&Delete Template" list the names (disabled while there are none), "&Save As Template"
// asks for a new one. The two submenus are named LoadTemplateMenu and DeleteTemplateMenu.
// Asks for the name of a new template under the given caption ("Save Header As Template", ...);
// the name without surrounding blanks, or empty when cancelled or left empty.
QString askTemplateName(const QString &caption);

void addTemplateItems(QMenu *menu, const QStringList &names, const std::function<void(const QString &)> &load,
                      const std::function<void()> &save, const std::function<void(const QString &)> &remove);

} // namespace gb::shell
