// The store commands of quorvel-cli: version, cap, wells (the window's Connect steps on the
// terminal) and set-store (the store entries of the settings file). Each returns the exit code.
#pragma once

class CCliContext;

int RunVersionCommand(CCliContext& context);
int RunCapCommand(CCliContext& context);
int RunWellsCommand(CCliContext& context);
int RunSetStoreCommand(CCliContext& context);
