// The store commands of quorvel-cli: version, cap, wells, tree (the window's Connect and well
// selection steps on the terminal) set-store and set-etp (the store entries of the settings file). Each
// returns the exit code.
#pragma once

class CCliContext;

int RunVersionCommand(CCliContext& context);
int RunCapCommand(CCliContext& context);
int RunWellsCommand(CCliContext& context);
int RunSetStoreCommand(CCliContext& context);
// The store's live-data endpoint ("ETP Endpoint"); "" switches streaming off.
int RunSetEtpCommand(CCliContext& context);
// The data selection tree of one store well, as the window lists it.
int RunTreeCommand(CCliContext& context);
