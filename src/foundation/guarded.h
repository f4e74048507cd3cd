#pragma once

#include "foundation/errors.h"

#include <QObject>

namespace ravlo {

// Connects a signal to a handler that reaches the database (or anything else that
// may throw): a failure is shown with the window's own labels and title, as
// reportErrors does, and never leaves the handler. Application::notify is not a
// way of reporting; it only logs what should never get that far.
template <class Sender, class Signal, class F>
QMetaObject::Connection connectGuarded(Sender *sender, Signal signal, QObject *context, ErrorLabels labels,
                                       QString title, F handler)
{
    return QObject::connect(sender, signal, context,
                            [labels = std::move(labels), title = std::move(title), handler = std::move(handler)] {
                                reportErrors(labels, title, handler);
                            });
}

} // namespace ravlo
