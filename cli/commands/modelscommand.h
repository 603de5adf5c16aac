#ifndef MODELSCOMMAND_H
#define MODELSCOMMAND_H

#include "command.h"

// models: the panel catalogue, with the factory pictures of each panel.
class ModelsCommand : public Command
{
public:
    using Command::Command;
    int run() override;
};

#endif // MODELSCOMMAND_H
