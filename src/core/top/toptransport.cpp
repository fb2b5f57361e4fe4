/*
 * Out-of-line virtual destructor of the abstract form-posting transport interface.
 */
#include "toptransport.h"

TopTransport::~TopTransport() = default;
