/*
 * Gives setCount a default that ignores the count.
 */
#include "progress.h"

Progress::~Progress() = default;

void Progress::setCount(int, int) {}
