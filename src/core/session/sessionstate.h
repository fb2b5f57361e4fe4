#pragma once

#include <QString>

// The logged-in and batch state the main window's long operations share. It
// lives for the whole run; nothing of it is stored.
struct LoginState
{
    QString LoginName;           // account of the login in progress or last started
    QString LoginPassword;       // that account's stored (enciphered) password text
    QString SourceName;          // buyer account chosen on the bought side
    QString ObjectName;          // seller account chosen on the sold side
    QString SourceShop;          // SourceName up to its first ":"
    QString ObjectShop;          // ObjectName up to its first ":"
    int ActiveSide = 0;          // 0 bought side, 1 sold side: the side started last
    int ResumeDetails = 0;       // 1 while the detail download waits for a new login
    int SendIndex = 0;           // batch shipping: current row
    int SendTotal = 0;           // batch shipping: rows to ship
    int SentCount = 0;           // batch shipping: rows shipped so far
    QString AccountSession;      // TOP session key of the seller account
    QString AccountRefreshToken; // its refresh token
    QString AccountAppKey;       // its application key
};

// The shop (main account) part of an account name "shop:member", blanks
// trimmed; the whole name when it has no ":". This is the owner value of the
// stored orders: rows are stored, listed and deleted under it, so that a
// sub-account sees, replaces and deletes its shop's orders.
QString shopNameOf(const QString &accountName);

// How the program talks to Taobao for the whole run.
enum class InterfaceType { WebPages = 0, TopApi = 1 };

// Process-wide state of the main window: the login record, the cancel flag
// that the progress panel's cancel button sets, the long operations that have
// not finished, the direction of the next column sort (shared by both lists)
// and the interface chosen at start.
struct SessionState
{
    LoginState TLOGIN;
    bool CancelRequested = false;
    int cancelClicks = 0; // how often the cancel button was pressed in this run
    int runningOperations = 0;
    bool ListSortAscending = false;
    InterfaceType interfaceType = InterfaceType::WebPages;
};
