#pragma once

#include <QString>
#include <functional>

namespace ravlo {

// The operation id a window's write carries (Db::once). Trying the same write
// again after an unknown outcome reuses the id, so the earlier attempt is
// settled first and the write is never saved twice; any other write, or one
// after a known outcome, gets a new id.
class RetryableWrite {
public:
    // The id for the write described by `what` (the values that make it this write).
    QString idFor(const QString &what);
    // The outcome is known (saved, refused, or certainly not saved).
    void settled();
    // Runs write(id) under the id for `what`, keeping the id only when the
    // outcome is unknown (OutcomeUnknown): the usual way to run a window's write.
    void run(const QString &what, const std::function<void(const QString &opId)> &write);

private:
    QString m_id;
    QString m_what;
};

} // namespace ravlo
