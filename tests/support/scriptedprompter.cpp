/*
 * Records each message, runs the onMessage hook, then answers from the answers queue or, once it
 * is empty, with the first button of the set offered. saveFile() records the request and answers
 * from the files and chosenFilters queues.
 */
#include "support/scriptedprompter.h"

namespace ravlo::test {

Answer ScriptedPrompter::message(const QString &title, const QString &text, Icon icon, Buttons buttons)
{
    const RecordedMessage m{title, text, icon, buttons};
    messages.append(m);
    if (onMessage)
        onMessage(m);
    if (!answers.isEmpty())
        return answers.dequeue();
    switch (buttons) {
    case Buttons::Ok:
    case Buttons::OkCancel:
    case Buttons::OkCancelSafe: return Answer::Ok;
    case Buttons::YesNo:
    case Buttons::YesNoCancel: return Answer::Yes;
    case Buttons::RetryCancel: return Answer::Retry;
    }
    return Answer::Ok;
}

QString ScriptedPrompter::saveFile(SaveRequest &request)
{
    saveRequests.append(request);
    // The two queues are taken from separately, so a filter is still reported when the files queue
    // is empty and the dialog is cancelled.
    if (!chosenFilters.isEmpty())
        request.selectedFilter = chosenFilters.dequeue();
    return files.isEmpty() ? QString() : files.dequeue();
}

QStringList ScriptedPrompter::texts() const
{
    QStringList out;
    for (const auto &m : messages)
        out << m.text;
    return out;
}

} // namespace ravlo::test
