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
    // An interruption while the kit is reached closes the port at once.
    KitAccess(const CommandLine &commandLine, StopSignals &stopSignals);

    KitConnection &connection() { return m_kit; }
    // The port as the user named it, or as it was found.
    QString portShown() const { return m_portShown; }
    // The panel the board reported (askPanel()).
    const ModelInfo &panel() const { return m_panel; }
    QString modelName() const { return m_modelName; }

    bool isInterrupted() const;
    // An interruption while the kit is reached ends the step with
    // ExitCode::Interrupted, said as "interrupted" unless the command says
    // itself what it left done.
    void tellInterruptions(bool tell) { m_tellInterruptions = tell; }

    // A port was named by --port or PELTA_PORT.
    static QString givenPort(const CommandLine &commandLine);
    // Finds the kit's port and opens it.
    int open();
    // Sends the commands, asks for the answers of those kinds and waits for
    // them (KitConnection::ask).
    int ask(const QVector<KitConnection::Kind> &kinds, const QByteArrayList &commands = {});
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
    // The port closed at once after an interruption.
    int interrupted();

private:
    const CommandLine &m_commandLine;
    KitConnection m_kit;
    QString m_portShown;
    QString m_modelName;
    ModelInfo m_panel;
    StopSignals &m_stopSignals;
    bool m_tellInterruptions = true;
};

#endif // KITACCESS_H
