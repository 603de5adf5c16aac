#ifndef KITACCESS_H
#define KITACCESS_H

#include "kitconnection.h"
#include "modelinfo.h"

#include <QByteArrayList>
#include <QString>

class CommandLine;
class StopSignals;

// How a command of peltactl reaches its kit: the port named by --port or
// PELTA_PORT, else the one kit attached; opened; its panel asked for when the
// command depends on it; and the port closed once every byte has left. Each
// step returns the command's exit code, with a failure reported.
class KitAccess
{
public:
    explicit KitAccess(const CommandLine &commandLine);

    KitConnection &connection() { return m_kit; }
    // The port as the user named it, or as it was found.
    QString portShown() const { return m_portShown; }
    // The panel the board reported (askPanel()).
    const ModelInfo &panel() const { return m_panel; }
    QString modelName() const { return m_modelName; }

    // For a command that catches interruptions: one that cut the wait for an
    // answer short ends it with ExitCode::Interrupted, unreported.
    void setStopSignals(const StopSignals *stopSignals) { m_stopSignals = stopSignals; }
    bool isInterrupted() const;

    // A port was named by --port or PELTA_PORT.
    static QString givenPort(const CommandLine &commandLine);
    // Finds the kit's port and opens it.
    int open();
    // Asks the board for its panel model; Done once it is one of the catalogue.
    int askPanel();
    // Both, as every command that depends on the panel begins.
    int openWithPanel();

    // Short writes that need no progress bar, then the port closed.
    int sendAndFinish(const QByteArrayList &writes);
    // Lets every byte leave and closes the port.
    int finish();
    // Bad input found once the port is open: closed before reporting.
    int refuse(const QString &message);
    // The kit did not answer in time, or went away meanwhile.
    int noAnswer();
    // Not every byte left: the kit went away or stopped taking them.
    int lostKit();

private:
    const CommandLine &m_commandLine;
    KitConnection m_kit;
    QString m_portShown;
    QString m_modelName;
    ModelInfo m_panel;
    const StopSignals *m_stopSignals = nullptr;
};

#endif // KITACCESS_H
