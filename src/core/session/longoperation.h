#pragma once

#include "operationcontext.h"

#include <QObject>
#include <QString>

#include <functional>

class QTimer;
class Transaction;

// How a long operation ended, or why it did not start. One type for every
// operation: the window, the command line and the tests read it the same way.
struct OperationOutcome
{
    enum class Status {
        Busy,      // another operation was running; nothing was done
        Refused,   // a check before the start failed; its warning was shown
        Declined,  // the question was answered No, or no file was chosen
        Running,   // started; `finished` reports the end
        Done,      // ran to its end
        Cancelled, // the cancel button ended it
        Failed,    // an error ended it; it was shown or logged
    };

    Status status = Status::Declined;
    int count = 0; // rows the operation read, stored or shipped
    QString error; // what ended it, when it failed

    static OperationOutcome of(Status status, int count = 0, const QString &error = QString())
    {
        return {status, count, error};
    }
    // The operation worked on the store or the list (even if it then failed).
    bool ran() const
    {
        return status == Status::Done || status == Status::Cancelled || status == Status::Failed;
    }
    bool failed() const { return status == Status::Failed; }
};

// True while a long operation runs: its progress panel is shown, or it has
// not finished (a cancelled batch still waiting for Taobao's answer).
// Commands that change the lists or the store do nothing meanwhile.
bool isOperationRunning(const OperationContext &context);

// The shape every long operation shares: the busy guard, the progress panel,
// the tick timers, the cancel flag as the operation's own rule says, and one
// end that hides the panel and reports the outcome. An operation counts as
// running from begin() until finish(), not only while its panel is shown.
class LongOperation : public QObject
{
    Q_OBJECT
public:
    // When the operation clears the shared cancel flag.
    enum class CancelRule {
        Untouched,    // never
        ClearAtStart, // when it begins: a cancel left from before does not end it
        ClearAtEnd,   // when it ends
    };

    ~LongOperation() override;

    bool isRunning() const { return m_running; }

    // Serves events until the operation has finished, for callers without a
    // window loop of their own (the command line, tests). False when
    // `timeoutMs` (negative: no limit) passed first.
    bool waitUntilFinished(int timeoutMs = -1);

signals:
    void finished(const OperationOutcome &outcome);

protected:
    LongOperation(const OperationContext &context, CancelRule cancelRule,
                  QObject *parent = nullptr);

    const OperationContext &context() const { return m_context; }

    // True when no operation may start now: the progress panel is shown or an
    // operation (this one or another) has not finished.
    bool isBusy() const;
    // Marks the operation running and applies the start of the cancel rule;
    // with a side (0 bought, 1 sold) the panel is placed there, captioned and
    // shown.
    void begin(int side, const QString &caption);
    void begin();
    // Places the panel over a side and shows it, keeping its caption.
    void showPanel(int side);
    bool cancelRequested() const;

    // A single-shot timer named `objectName`: each tick has stopped it before
    // `tick` runs, and the work re-arms it only when it goes on.
    QTimer *createTickTimer(const QString &objectName, int intervalMs, std::function<void()> tick);

    // The file to import from: asked in the open dialog, then the import
    // question. Empty when no file was chosen or the answer was No.
    QString askForImportFile(const QString &title, const QString &filter) const;

    // Long work that writes many rows: commits the batch written so far,
    // shows the caption and count, serves pending events, and begins the
    // next batch. Events are never served inside a transaction.
    void commitAndServe(Transaction &transaction, const QString &caption, int current, int total);

    enum class Panel { Hide, KeepShown };
    // Ends the operation: hides the panel (unless kept shown so the user sees
    // where it stopped), applies the end of the cancel rule, marks it no
    // longer running and emits `finished`. Returns the outcome.
    OperationOutcome finish(const OperationOutcome &outcome, Panel panel = Panel::Hide);

private:
    OperationContext m_context;
    CancelRule m_cancelRule;
    bool m_running = false;
    // The cancel clicks seen when the operation began: a cancel stays a
    // cancel even when something clears the shared flag before the
    // operation looks at it.
    int m_cancelsAtBegin = 0;
};
