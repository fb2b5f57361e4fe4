#pragma once

class AppSettings;
class Clock;
class Database;
class DebugLog;
class Progress;
class Prompt;
struct SessionState;

// What every workflow works with: the store and the settings, the state the
// long operations share, and the seams to the user (questions, the progress
// panel, the debug log) and to time. The window builds one for the whole
// run, the command line one per command, tests one per case.
struct OperationContext
{
    Database &db;
    const AppSettings &settings;
    SessionState &state;
    Prompt &prompt;
    Progress &progress;
    DebugLog &log;
    const Clock &clock;
};
