#ifndef COMMANDLINE_H
#define COMMANDLINE_H

#include <QHash>
#include <QString>
#include <QStringList>

// The parsed command line of peltactl: which command, its arguments, and the
// options given. Checks only the form (known command and options, options
// that belong to the command, the number of arguments, a valid timeout);
// what the values mean is up to the commands.
//
// Options may come before or after the command. "--" ends the options, and an
// argument that looks like a negative number ("-3") is an argument, not an
// option, so that a range check can name it.
class CommandLine
{
public:
    static constexpr int DefaultTimeoutMs = 2000;

    // Parses the arguments, program name first. False on a usage error.
    bool parse(const QStringList &arguments);
    QString errorString() const { return m_error; }

    // --help; with a command given too, command() names it.
    bool isHelpRequested() const { return m_help; }
    bool isVersionRequested() const { return m_version; }

    QString command() const { return m_command; }
    QStringList arguments() const { return m_arguments; }

    bool isSet(const QString &option) const { return m_values.contains(option); }
    // The value of an option that takes one, by its long name.
    QString value(const QString &option) const { return m_values.value(option); }

    bool json() const { return isSet(QStringLiteral("json")); }
    bool quiet() const { return isSet(QStringLiteral("quiet")); }
    int timeoutMs() const { return m_timeoutMs; }

    // The text of --help.
    static QString helpText();
    // The help of one command: its usage, its description and its own
    // options; empty for an unknown command.
    static QString commandHelpText(const QString &command);

private:
    bool fail(const QString &message);
    // The option at *index, and its value if it takes one (*index moves on
    // past a value of its own); false on a usage error.
    bool parseLongOption(const QStringList &given, int *index);
    bool parseShortOptions(const QStringList &given, int *index);
    // What the command table says of the command; then --timeout.
    bool checkCommand();
    bool checkTimeout();

    QString m_command;
    QStringList m_arguments;
    QHash<QString, QString> m_values;
    int m_timeoutMs = DefaultTimeoutMs;
    bool m_help = false;
    bool m_version = false;
    QString m_error;
};

#endif // COMMANDLINE_H
