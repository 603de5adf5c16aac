#ifndef MODELCOMMAND_H
#define MODELCOMMAND_H

#include "command.h"

// model: the panel model the board reports, or tells it which one is attached.
class ModelCommand : public Command
{
public:
    using Command::Command;
    int run() override;
};

#endif // MODELCOMMAND_H
