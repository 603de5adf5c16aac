#include "command.h"

#include "commandline.h"

Command::Command(const CommandLine &commandLine)
    : m_commandLine(commandLine)
    , m_output(commandLine.json())
{
}

Command::~Command() = default;
