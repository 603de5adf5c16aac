#ifndef RESTORECOMMAND_H
#define RESTORECOMMAND_H

#include "command.h"

// restore: the factory pictures and settings of the panel written back, then the board restarted.
class RestoreCommand : public Command
{
public:
    using Command::Command;
    int run() override;

protected:
    bool endsInterrupted() const override { return true; }
};

#endif // RESTORECOMMAND_H
