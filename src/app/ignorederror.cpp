/*
 * Logs an exception's text at info level; the category starts at warnings, so these stay hidden.
 */
#include "app/ignorederror.h"

Q_LOGGING_CATEGORY(lcIgnoredErrors, "gearbook.ignored", QtWarningMsg)

namespace gb::app {

void ignoreError(const char *where, const std::exception &error) {
    qCInfo(lcIgnoredErrors, "%s: %s", where, error.what());
}

} // namespace gb::app
