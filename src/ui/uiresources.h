// The windows' bundled resources (the program icon). They live in a static library, so they are
// registered on first use rather than by the linker. UI thread only.
#pragma once

#include <QIcon>

// Registers the bundled resources; safe to call more than once.
void InitUiResources();
// The program icon in every size it is drawn in.
QIcon AppIcon();
