#ifndef LISTCOMMAND_H
#define LISTCOMMAND_H

#include "command.h"

// list: the attached kits.
class ListCommand : public Command
{
public:
    using Command::Command;
    int run() override;
};

#endif // LISTCOMMAND_H
