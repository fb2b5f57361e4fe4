#include "shell.h"

Shell::~Shell() = default;
Clipboard::~Clipboard() = default;
