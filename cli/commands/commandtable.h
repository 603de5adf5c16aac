#ifndef COMMANDTABLE_H
#define COMMANDTABLE_H

#include <QString>
#include <QVector>

class Commands;

// One command of peltactl: its name, what the help says of it, how many
// arguments it takes, and what carries it out.
struct CommandSpec
{
    const char *name;
    const char *synopsis; // the arguments and the command's own options
    int minArguments;
    int maxArguments; // -1: any number
    const char *description;
    int (Commands::*handler)();
};

namespace CommandTable {

// Every command, in the order the help lists them.
QVector<const CommandSpec *> all();
// The command of that name, or nullptr.
const CommandSpec *find(const QString &name);

} // namespace CommandTable

#endif // COMMANDTABLE_H
