/*
 * Defines the caption used when a prompt call gives none.
 */
#include "prompt.h"

Prompt::~Prompt() = default;

QString Prompt::defaultCaption()
{
    return QStringLiteral("提示");
}
