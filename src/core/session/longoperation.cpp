/*
 * Gives each long operation one life cycle. begin() marks it running and raises
 * SessionState::runningOperations, and finish() lowers the count and emits finished. The
 * destructor lowers the count for an operation dropped without finish().
 */
#include "longoperation.h"

#include "eventwait.h"
#include "progress.h"
#include "prompt.h"
#include "sessionstate.h"

#include "store/transaction.h"
#include "text/csvfile.h"

#include <QTimer>

LongOperation::LongOperation(const OperationContext &context, CancelRule cancelRule,
                             QObject *parent)
    : QObject(parent), m_context(context), m_cancelRule(cancelRule)
{}

LongOperation::~LongOperation()
{
    if (m_running)
        --m_context.state.runningOperations;
}

bool LongOperation::waitUntilFinished(int timeoutMs)
{
    if (!m_running)
        return true;
    EventWait wait(timeoutMs);
    // The receiver is the wait's own context object, so the connection dies with the wait and a
    // later finished signal reaches nothing.
    connect(this, &LongOperation::finished, wait.context(), [&wait] { wait.wake(); });
    return wait.until([this] { return !m_running; }) == EventWait::Result::Done;
}

QString LongOperation::askForImportFile(const QString &title, const QString &filter) const
{
    Prompt &prompt = m_context.prompt;
    const QString fileName = prompt.openFileName(title, filter, QString());
    // The import question is asked only when a file was chosen; cancelling the dialog skips it.
    if (fileName.isEmpty() || !prompt.ask(CsvFile::importQuestion()))
        return QString();
    return fileName;
}

void LongOperation::commitAndServe(Transaction &transaction, const QString &caption, int current,
                                   int total)
{
    // The commit must come before serving events, because EventWait refuses to serve inside an
    // open transaction; the next batch begins after.
    transaction.commit();
    m_context.progress.setCaption(caption);
    m_context.progress.setCount(current, total);
    EventWait::servePending();
    transaction.begin();
}

bool isOperationRunning(const OperationContext &context)
{
    return context.progress.isVisible() || context.state.runningOperations > 0;
}

bool LongOperation::isBusy() const
{
    return isOperationRunning(m_context);
}

void LongOperation::begin()
{
    // A second begin() while running does not count the operation twice.
    if (!m_running) {
        m_running = true;
        ++m_context.state.runningOperations;
    }
    if (m_cancelRule == CancelRule::ClearAtStart)
        m_context.state.CancelRequested = false;
    m_cancelsAtBegin = m_context.state.cancelClicks;
}

void LongOperation::begin(int side, const QString &caption)
{
    begin();
    m_context.progress.setCaption(caption);
    showPanel(side);
}

void LongOperation::showPanel(int side)
{
    m_context.progress.ShowProcessPanel(side);
    m_context.progress.show();
}

bool LongOperation::cancelRequested() const
{
    return m_context.state.CancelRequested || m_context.state.cancelClicks != m_cancelsAtBegin;
}

QTimer *LongOperation::createTickTimer(const QString &objectName, int intervalMs,
                                       std::function<void()> tick)
{
    auto *timer = new QTimer(this);
    timer->setObjectName(objectName);
    timer->setInterval(intervalMs);
    timer->setSingleShot(true);
    // Stopping before tick runs means a tick that re-arms the timer is not undone afterwards.
    connect(timer, &QTimer::timeout, this, [timer, tick = std::move(tick)] {
        timer->stop();
        tick();
    });
    return timer;
}

OperationOutcome LongOperation::finish(const OperationOutcome &outcome, Panel panel)
{
    if (panel == Panel::Hide && m_context.progress.isVisible())
        m_context.progress.hide();
    if (m_cancelRule == CancelRule::ClearAtEnd)
        m_context.state.CancelRequested = false;
    if (m_running) {
        m_running = false;
        --m_context.state.runningOperations;
    }
    // Emitted after the running mark is cleared, so a slot sees this operation no longer running.
    emit finished(outcome);
    return outcome;
}
