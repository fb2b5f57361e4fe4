#pragma once

#include "config/appsettings.h"
#include "fixedclock.h"
#include "recordingprogress.h"
#include "recordingprompt.h"
#include "session/debuglog.h"
#include "session/operationcontext.h"
#include "session/sessionstate.h"
#include "store/database.h"
#include "testfolder.h"

// What a workflow test hands the code under test: a store of its own in a
// temporary folder (open, with every table), the default settings, and the
// seams, recorded: the prompt answers from a script, the progress panel keeps
// its captions, the clock stands still.
class TestContext
{
public:
    TestContext();
    TestContext(const TestContext &) = delete;
    TestContext &operator=(const TestContext &) = delete;

    TestFolder folder;
    Database db;
    AppSettings settings = AppSettings::defaults();
    SessionState state;
    RecordingPrompt prompt;
    RecordingProgress progress;
    DebugLog log;
    FixedClock clock;

    const OperationContext &operation() const { return m_operation; }

private:
    OperationContext m_operation;
};
