#ifndef SLOTCOMMAND_H
#define SLOTCOMMAND_H

#include "command.h"

// store and recall: the screen into a memory slot, or a slot onto the
// screen. Slots count from 1 here, as in the window.
class SlotCommand : public Command
{
public:
    enum class Action { Store, Recall };

    SlotCommand(const CommandLine &commandLine, StopSignals &stopSignals, Action action);
    int run() override;

private:
    Action m_action;
};

#endif // SLOTCOMMAND_H
