#include "shell/ui/widgets/templateitems.h"

#include "shell/prompt.h"

#include <QAction>
#include <QMenu>

namespace gb::shell {

QString askTemplateName(const QString &caption) {
    QString name;
    if (!prompt().askText(caption, kTemplateNameLabel, name))
        return QString();
    return name.trimmed();
}

void addTemplateItems(QMenu *menu, const QStringList &names, const std::function<void(const QString &)> &load,
                      const std::function<void()> &save, const std::function<void(const QString &)> &remove) {
    auto addNames = [&](const QString &title, const QString &objectName,
                        const std::function<void(const QString &)> &choose) {
        QMenu *sub = menu->addMenu(title);
        sub->setObjectName(objectName);
        for (const QString &name : names)
            QObject::connect(sub->addAction(name), &QAction::triggered, menu,
                             [choose, name] { choose(name); });
        sub->menuAction()->setEnabled(!names.isEmpty());
    };
    addNames(kLoadTemplateItem, QStringLiteral("LoadTemplateMenu"), load);
    QObject::connect(menu->addAction(kSaveTemplateItem), &QAction::triggered, menu, [save] { save(); });
    addNames(kDeleteTemplateItem, QStringLiteral("DeleteTemplateMenu"), remove);
}

} // namespace gb::shell
