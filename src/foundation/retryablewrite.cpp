/*
 * Keeps one operation id per write: idFor reuses it while the same `what` is retried, and run
 * clears it unless OutcomeUnknown escapes write.
 */
#include "foundation/retryablewrite.h"

#include "foundation/db.h"

namespace ravlo {

QString RetryableWrite::idFor(const QString &what)
{
    if (m_id.isEmpty() || what != m_what) {
        m_id = Db::newOperationId();
        m_what = what;
    }
    return m_id;
}

void RetryableWrite::settled()
{
    m_id.clear();
    m_what.clear();
}

void RetryableWrite::run(const QString &what, const std::function<void(const QString &)> &write)
{
    const QString id = idFor(what);
    try {
        write(id);
    } catch (const OutcomeUnknown &) {
        // The id is kept, so retrying this write reuses it.
        throw;
    } catch (...) {
        settled();
        throw;
    }
    settled();
}

} // namespace ravlo
