#ifndef COMMANDTABLE_H
#define COMMANDTABLE_H

#include <QString>
#include <QVector>

#include <memory>

class Command;
class CommandLine;
class StopSignals;

// An option that is a command's own, with what the command's help says of
// it; nullptr for the option's text in the help of all commands.
struct CommandOption
{
    const char *name;
    const char *description;
};

// One command of peltactl: its name, what the help says of it, the arguments
// and options it takes, what it checks of the command line beyond that, its
// JSON result, and the object that carries it out.
struct CommandEntry
{
    // The picture options it takes: none, all of them, or all but --dither
    // (compare shows every dithering method).
    enum class Pictures { None, Encoded, EveryDither };

    const char *name;
    const char *synopsis; // the arguments and the command's own options
    int minArguments;
    int maxArguments; // -1: any number
    const char *description;
    QVector<CommandOption> options; // its own
    Pictures pictures;
    // What else the command line must hold: the usage error, or empty.
    QString (*check)(const CommandLine &commandLine, const CommandEntry &entry);
    // What it prints with --json when it succeeds, for the help: the keys of
    // its object; empty for none.
    const char *jsonKeys;
    std::unique_ptr<Command> (*create)(const CommandLine &commandLine, StopSignals &stopSignals);

    // One of its own options (not a picture option, nor one for every
    // command), and what its help says of it: empty for the option's text.
    bool hasOption(const QString &option) const;
    QString optionDescription(const QString &option) const;
    // "peltactl [options] NAME SYNOPSIS".
    QString usage() const;
};

namespace CommandTable {

// Every command, in the order the help lists them.
QVector<const CommandEntry *> all();
// The command of that name, or nullptr.
const CommandEntry *find(const QString &name);

} // namespace CommandTable

#endif // COMMANDTABLE_H
