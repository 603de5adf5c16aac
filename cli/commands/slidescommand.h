#ifndef SLIDESCOMMAND_H
#define SLIDESCOMMAND_H

#include "command.h"

// slides: the slide count and, with --delay, the default slide delay.
class SlidesCommand : public Command
{
public:
    using Command::Command;
    int run() override;
};

#endif // SLIDESCOMMAND_H
