#pragma once

#include "html/recordsource.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace gb::html {

struct HtmlData;

// Texts the user sees.
inline const QString kWaitText = QStringLiteral("Generating Report. Please, Wait...");
inline const QString kBlankGroup = QStringLiteral("Blank Group");
inline const QString kGraphicError = QStringLiteral("Error saving a graphic file!");
inline const QString kMissingGraphics = QStringLiteral("Report Not Generated - missing Graphic Files!");
inline const QString kFolderNotCreated = QStringLiteral(" directory could not be created!");
inline const QString kFileNotOpened = QStringLiteral(" file could not be opened!");
inline const QString kFileNotCreated = QStringLiteral(" file could not be created!");

struct SiteOptions {
    // Where relative names of pictures, template pages and header and footer files are taken
    // from; empty: the site folder.
    QString userFileFolder;
    // Called at the start and every few hundred records written (between two runs of rows, none
    // held), with the count so far.
    std::function<void(qint64 records)> progress;
    // Looked at after every record; when it turns true the site stops where it is.
    const bool *cancel = nullptr;
};

struct SiteResult {
    bool ok = false;
    bool cancelled = false;
    QString mainPage; // full path
    // Why the site was not made (or not finished); empty when it was.
    QString error;
    // What went wrong on the way without stopping it, in order (a file that could not be
    // opened, a graphic that could not be saved).
    QStringList messages;
    QStringList pages;    // the pages written, full paths, in the order they were begun
    QStringList graphics; // the page graphics copied or converted into the site folder
    QStringList pictures; // the record pictures written
    qint64 records = 0;
    // Field values that could not be read, pictures that could not be written.
    int databaseErrors = 0;

    // The warning shown after a site with database errors; empty without any.
    QString databaseErrorWarning() const;
};

// The reason the page names of a site would collide, empty when they do not: group pages of the
// two levels that could share a name (the same letter, in any case, or no letter beside a
// digit), or a main page named like a group page.
QString pageNameProblem(const HtmlData &definition, const QString &mainPageName);

// Writes the site of the definition from the records of the view: the main page at mainPage (a
// full path), and its group pages, page graphics and record pictures in the main page's folder,
// which is made when missing. Nothing is shown; what went wrong is in the result. The table's
// cursor is left at the end of the records.
SiteResult generateSite(const HtmlData &definition, const RecordSource &source, const QString &mainPage,
                        const SiteOptions &options = {});

// The folder the wizard proposes for a definition without one: "html" in the data folder.
QString defaultReportFolder(const QString &dataFolder);

} // namespace gb::html
