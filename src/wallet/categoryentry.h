#pragma once

#include <QString>
#include <optional>

namespace ravlo {

// The product category the send form carries on its modify path (State 1).
struct CategoryEntry {
    QString code, description, remarks;

    // The category with exactly this code; nullopt when there is none.
    static std::optional<CategoryEntry> find(const QString &code);
};

} // namespace ravlo
