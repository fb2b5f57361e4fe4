/*
 * Defines the shipping step interface's virtual destructor out of line.
 */
#include "shippingstep.h"

ShippingStep::~ShippingStep() = default;
