#pragma once

#include "settings/templatelist.h"

#include <functional>
#include <utility>

namespace gb::settings {

// filters.tml: templates of the filter, one .flt file each. The filter itself is reached through
// two functions, so that the list does not depend on the filter's class.
class FilterTemplateList : public TemplateList {
public:
    using PathFunction = std::function<bool(const QString &path)>;
    struct Payload {
        PathFunction save; // writes the current filter to the file
        PathFunction load; // clears the current filter and reads it from the file
    };

    explicit FilterTemplateList(const QString &dataFolder = QString()) : TemplateList(dataFolder) {}
    void setPayload(Payload payload) { m_payload = std::move(payload); }

    QString payloadExt() const override { return QStringLiteral(".flt"); }
    // False while no function is set.
    bool savePayload(const QString &path) override { return m_payload.save && m_payload.save(path); }
    bool loadPayload(const QString &path) override { return m_payload.load && m_payload.load(path); }

private:
    Payload m_payload;
};

} // namespace gb::settings
