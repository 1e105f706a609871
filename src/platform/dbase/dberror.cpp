#include "platform/dbase/dberror.h"

Q_LOGGING_CATEGORY(lcDbase, "gearbook.dbase")

namespace gb::dbase {

void logFailure(const QString &what, const std::exception &error) noexcept {
    qCWarning(lcDbase, "%s: %s", qUtf8Printable(what), error.what());
}

} // namespace gb::dbase
