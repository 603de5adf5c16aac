#ifndef INFOCOMMAND_H
#define INFOCOMMAND_H

#include "command.h"

// info: what the kit reports of itself, and what the catalogue adds.
class InfoCommand : public Command
{
public:
    using Command::Command;
    int run() override;
};

#endif // INFOCOMMAND_H
