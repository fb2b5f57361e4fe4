#pragma once

#include "sessionstate.h"

#include <QString>

class Database;
class Prompt;

// The choice of interface made at each start: the type offered first is the
// one stored in _users.nType at the last confirmed start; a confirmed choice
// is stored in every row of _users. A table without rows keeps nothing, so
// the next start offers the web pages again.
class InterfaceChoice
{
public:
    InterfaceChoice(Database &db, Prompt &prompt);

    // The type to offer: the first row's nType; the web pages when there is
    // no row, the value names no type, or the store cannot be read (the
    // error is then shown).
    InterfaceType offered();
    // Stores the chosen type. False when the store refused (the error was
    // shown): the choice is then not made.
    bool confirm(InterfaceType type);

    // The captions of the choices, by type.
    static QString caption(InterfaceType type);

private:
    Database &m_db;
    Prompt &m_prompt;
};

// Asks the user which interface to use for this run. The desktop program
// shows the interface dialog; tests answer directly.
class InterfaceChooser
{
public:
    virtual ~InterfaceChooser();
    // True when the user confirmed a choice, which `choice` has stored;
    // false when the user ended the program instead. `chosen` is the type.
    virtual bool choose(InterfaceChoice &choice, InterfaceType *chosen) = 0;
};
