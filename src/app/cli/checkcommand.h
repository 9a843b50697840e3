// quorvel-cli check UWI --dsn DSN [--curve MNEMONIC]... [--gap-steps N]: the data-quality rules
// (CCurveCheck) on every stored curve of a database well, or the named ones, for operators and
// scripts. Prints one block per curve on standard output; exits 1 when a curve breaks a rule or
// the well cannot be read, 2 on a usage error, 0 when every curve passes.
#pragma once

class CCliContext;

int RunCheckCommand(CCliContext& context);
