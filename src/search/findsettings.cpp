#include "search/findsettings.h"

namespace gb::search {

// Created on the first call and shared by all callers.
FindSettings &findSettings() {
    static FindSettings settings;
    return settings;
}

} // namespace gb::search
