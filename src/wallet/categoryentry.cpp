/*
 * Looks up one product category by its exact code in tblpcategory and returns its code,
 * description and remarks, or nullopt when no row matches.
 */
#include "wallet/categoryentry.h"

#include "foundation/db.h"

namespace ravlo {

std::optional<CategoryEntry> CategoryEntry::find(const QString &code)
{
    const ResultSet rs = Db::query(
        QStringLiteral("SELECT CategoryCD, Description, Remarks FROM tblpcategory WHERE CategoryCD = ?"), {code});
    if (rs.rowCount() == 0)
        return std::nullopt;
    return CategoryEntry{rs.text(QStringLiteral("CategoryCD")), rs.text(QStringLiteral("Description")),
                         rs.text(QStringLiteral("Remarks"))};
}

} // namespace ravlo
