/*
 * Builds the template entries of a menu and the prompts behind them. addItems places a Load
 * submenu and a Delete submenu, with item i standing for name i, around a Save item. One
 * addTemplateItems overload only forwards the chosen name to callbacks; the other works a
 * TemplateList directly through loadTemplate, saveAsTemplate and deleteAt. Failures are reported
 * to the user through prompt().
 */
#include "shell/ui/widgets/templateitems.h"

#include "app/prompt.h"
#include "settings/captiontemplatelist.h"
#include "settings/templatelist.h"
#include "settings/ui/templatepickerdialog.h"

#include <QAction>
#include <QMenu>

namespace gb::shell {

QString menuText(const QString &text) {
    // Each & is doubled so that a name such as A&B shows as written instead of making B a shortcut
    // key.
    return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

namespace {

// The items by position: item i of a submenu stands for name i.
void addItems(QMenu *menu, const QStringList &names, const std::function<void(int)> &load,
              const std::function<void()> &save, const std::function<void(int)> &remove) {
    auto addNames = [&](const QString &title, const QString &objectName,
                        const std::function<void(int)> &choose) {
        QMenu *sub = menu->addMenu(title);
        sub->setObjectName(objectName);
        for (int i = 0; i < names.size(); ++i)
            QObject::connect(sub->addAction(menuText(names[i])), &QAction::triggered, menu,
                             [choose, i] { choose(i); });
        // With no names the submenu is still added but disabled.
        sub->menuAction()->setEnabled(!names.isEmpty());
    };
    addNames(kLoadTemplateItem, QStringLiteral("LoadTemplateMenu"), load);
    QObject::connect(menu->addAction(kSaveTemplateItem), &QAction::triggered, menu, [save] { save(); });
    addNames(kDeleteTemplateItem, QStringLiteral("DeleteTemplateMenu"), remove);
}

} // namespace

QString askTemplateName(const QString &caption) {
    QString name;
    // Cancel returns an empty string, and so does a name of only spaces once trimmed; callers
    // treat both as no choice.
    if (!prompt().askText(caption, kTemplateNameLabel, name))
        return QString();
    return name.trimmed();
}

void addTemplateItems(QMenu *menu, const QStringList &names, const std::function<void(const QString &)> &load,
                      const std::function<void()> &save, const std::function<void(const QString &)> &remove) {
    addItems(
        menu, names, [names, load](int i) { load(names[i]); }, save,
        [names, remove](int i) { remove(names[i]); });
}

bool saveAsTemplate(settings::TemplateList &list, const QString &caption) {
    const QString name = askTemplateName(caption);
    if (name.isEmpty())
        return false;
    if (list.addTemplate(name))
        return true;
    // A false from addTemplate is reported as a duplicate name.
    prompt().error(kDuplicateTemplateName);
    return false;
}

bool loadTemplate(settings::TemplateList &list, const QString &name) {
    if (list.loadByName(name))
        return true;
    prompt().error(kErrorLoadingTemplate);
    return false;
}

void addTemplateItems(QMenu *menu, settings::TemplateList &list, const QString &saveCaption,
                      const std::function<void()> &prepare, const std::function<void(bool)> &loaded) {
    settings::TemplateList *l = &list;
    const QStringList names = list.names();
    // prepare is optional; run calls it before each load, save or delete.
    auto run = [prepare] {
        if (prepare)
            prepare();
    };
    addItems(
        menu, names,
        [l, names, run, loaded](int i) {
            run();
            const bool ok = loadTemplate(*l, names[i]);
            if (loaded)
                loaded(ok);
        },
        [l, run, saveCaption] {
            run();
            saveAsTemplate(*l, saveCaption);
        },
        [l, names, run](int i) {
            run();
            // The list may have changed since the menu was built: the name must still match.
            if (i < l->count() && l->items(i).name == names[i])
                l->deleteAt(i);
        });
}

bool loadCaptionTemplate(settings::CaptionTemplateList &list, QStringList &captions, QWidget *parent) {
    const QString fileName = settings::TemplatePickerDialog::choose(list, parent);
    if (fileName.isEmpty())
        return false;
    // The list is pointed at captions before loading. The function returns true once a file was
    // picked, even if loading fails, and false only when the picker gives no name.
    list.setCaptions(&captions);
    const QString path = list.payloadPath(fileName);
    if (path.isEmpty() || !list.loadPayload(path))
        prompt().error(kErrorLoadingTemplate);
    return true;
}

bool saveCaptionTemplate(settings::CaptionTemplateList &list, QStringList &captions) {
    // The list is pointed at captions before saving; the result is saveAsTemplate's result.
    list.setCaptions(&captions);
    return saveAsTemplate(list, kSaveLabelsCaption);
}

} // namespace gb::shell
