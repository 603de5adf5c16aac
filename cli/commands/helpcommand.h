#ifndef HELPCOMMAND_H
#define HELPCOMMAND_H

#include "command.h"

// help: the usage, or one command's.
class HelpCommand : public Command
{
public:
    using Command::Command;
    int run() override;
};

#endif // HELPCOMMAND_H
