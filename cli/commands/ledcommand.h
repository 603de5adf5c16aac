#ifndef LEDCOMMAND_H
#define LEDCOMMAND_H

#include "command.h"

// led: the LED front light on or off, or its current, live and as the default.
class LedCommand : public Command
{
public:
    using Command::Command;
    int run() override;
};

#endif // LEDCOMMAND_H
