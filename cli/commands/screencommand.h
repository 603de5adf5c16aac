#ifndef SCREENCOMMAND_H
#define SCREENCOMMAND_H

#include "command.h"

// fill and clear: the screen in one colour, or blank; no panel needed.
class ScreenCommand : public Command
{
public:
    enum class Action { Fill, Clear };

    ScreenCommand(const CommandLine &commandLine, StopSignals &stopSignals, Action action);
    int run() override;

private:
    Action m_action;
};

#endif // SCREENCOMMAND_H
