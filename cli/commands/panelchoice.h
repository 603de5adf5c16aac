#ifndef PANELCHOICE_H
#define PANELCHOICE_H

#include <QString>

class CommandLine;
class StopSignals;

// The panel that preview, compare and export work for without a kit: the
// model named by --model, else the panel of the kit on the port given by
// --port or PELTA_PORT, else the default model.
namespace PanelChoice {

// The model named by --model, if any; an exit code, a failure reported.
int readModel(const CommandLine &commandLine, QString *modelName);
// With no model named: the kit's when a port is given, else the default.
int settle(const CommandLine &commandLine, StopSignals &stopSignals, QString *modelName);

} // namespace PanelChoice

#endif // PANELCHOICE_H
