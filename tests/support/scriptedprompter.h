#pragma once

#include "foundation/prompter.h"

#include <QList>
#include <QQueue>
#include <functional>

namespace ravlo::test {

struct RecordedMessage {
    QString title;
    QString text;
    Icon icon;
    Buttons buttons;
};

// Records every message and answers from queues; installs itself for its lifetime.
class ScriptedPrompter : public Prompter {
public:
    ScriptedPrompter() { Prompter::install(this); }
    ~ScriptedPrompter() override { Prompter::install(nullptr); }

    Answer message(const QString &title, const QString &text, Icon icon, Buttons buttons) override;
    QString saveFile(SaveRequest &request) override;

    // Answers for the next messages; when empty, the first button is taken
    // (Ok, Yes, Retry).
    QQueue<Answer> answers;
    // Run before each message is answered (e.g. to repair the settings before Retry).
    std::function<void(const RecordedMessage &)> onMessage;
    QList<RecordedMessage> messages;

    // File names for the save dialog; an empty text (or an empty queue) cancels.
    QQueue<QString> files;
    // The filter to report as chosen for each answered dialog; when empty the
    // offered filter is kept.
    QQueue<QString> chosenFilters;
    QList<SaveRequest> saveRequests;

    QStringList texts() const;
    void clear() { messages.clear(); saveRequests.clear(); }
};

} // namespace ravlo::test
