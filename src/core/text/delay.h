#pragma once

// Waits `milliseconds` while serving pending events, so timers, clicks and
// page loads go on during the wait.
void Delay(int milliseconds);
