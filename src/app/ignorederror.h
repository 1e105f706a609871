#pragma once

#include <QLoggingCategory>

#include <exception>

Q_DECLARE_LOGGING_CATEGORY(lcIgnoredErrors)

namespace gb::app {

// An error that is let go on purpose (closing a table after its work is done, taking a record
// back that is shown again anyway): noted in the log under the category "gearbook.ignored",
// which is off by default; QT_LOGGING_RULES="gearbook.ignored.info=true" traces them.
void ignoreError(const char *where, const std::exception &error);

} // namespace gb::app
