#ifndef RESTORECOMMAND_H
#define RESTORECOMMAND_H

#include "command.h"

class KitAccess;

// restore: the factory pictures and settings of the panel written back, then the board restarted.
class RestoreCommand : public Command
{
public:
    using Command::Command;
    int run() override;

protected:
    bool endsInterrupted() const override { return true; }

private:
    // What a whole restore did, said unless --quiet, or as JSON.
    void tellRestored(const KitAccess &kit, int pictures) const;
};

#endif // RESTORECOMMAND_H
