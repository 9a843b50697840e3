// The companion-link command of quorvel-cli: notify (one refresh notice to the companion
// application, as the update pass sends it). Returns the exit code.
#pragma once

class CCliContext;

int RunNotifyCommand(CCliContext& context);
