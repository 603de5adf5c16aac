#ifndef RESETCOMMAND_H
#define RESETCOMMAND_H

#include "command.h"

// reset: the board restarted, as unplugging the kit and plugging it in again does.
class ResetCommand : public Command
{
public:
    using Command::Command;
    int run() override;
};

#endif // RESETCOMMAND_H
