#include "settings/templatelists.h"

namespace gb::settings {

namespace {

QString inFolder(const QString &folder, const QString &name) {
    if (folder.isEmpty())
        return name;
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

void TemplateLists::LoadLists(const QString &dataFolder) {
    filters.setDataFolder(dataFolder);
    headers.setDataFolder(dataFolder);
    labels.setDataFolder(dataFolder);
    filters.LoadList(inFolder(dataFolder, kFiltersFile));
    headers.LoadList(inFolder(dataFolder, kHeadersFile));
    labels.LoadList(inFolder(dataFolder, kLabelsFile));
}

bool TemplateLists::SaveLists(const QString &dataFolder) const {
    bool ok = filters.SaveList(inFolder(dataFolder, kFiltersFile));
    ok = headers.SaveList(inFolder(dataFolder, kHeadersFile)) && ok;
    ok = labels.SaveList(inFolder(dataFolder, kLabelsFile)) && ok;
    return ok;
}

} // namespace gb::settings
