// quorvel-cli pass: one update pass as the window runs it, without a window. See passcommand.cpp.
#pragma once

class CCliContext;

int RunPassCommand(CCliContext& context);
