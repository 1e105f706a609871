/*
 * Reads and writes the three template lists as files of one data folder, through the TemplateList
 * of each family.
 */
#include "settings/templatelists.h"

namespace gb::settings {

namespace {

QString inFolder(const QString &folder, const QString &name) {
    if (folder.isEmpty())
        return name;
    // Joins a folder and a name the same way TemplateList::payloadPath does.
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

void TemplateLists::loadLists(const QString &dataFolder) {
    // Each data folder is set before its list is read, so payload paths point into that folder
    // from the first load on.
    filters.setDataFolder(dataFolder);
    headers.setDataFolder(dataFolder);
    labels.setDataFolder(dataFolder);
    filters.loadList(inFolder(dataFolder, kFiltersFile));
    headers.loadList(inFolder(dataFolder, kHeadersFile));
    labels.loadList(inFolder(dataFolder, kLabelsFile));
}

bool TemplateLists::saveLists(const QString &dataFolder) const {
    bool ok = filters.saveList(inFolder(dataFolder, kFiltersFile));
    // The save call comes before "&& ok", so a failure in an earlier file does not skip writing
    // the later ones.
    ok = headers.saveList(inFolder(dataFolder, kHeadersFile)) && ok;
    ok = labels.saveList(inFolder(dataFolder, kLabelsFile)) && ok;
    return ok;
}

} // namespace gb::settings
