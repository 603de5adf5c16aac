/*
 * Parses the arguments against one table of options, and writes the help from that table and the
 * command table. parse() splits options from positional arguments and keeps the options in
 * m_values under their long names; it then settles help and version, and otherwise has
 * checkCommand() test options, argument count, contents and timeout against the command. The first
 * problem ends the parsing: fail() keeps its message and returns false, which the callers pass on.
 */
#include "commandline.h"

#include "commandtable.h"

#include <QRegularExpression>
#include <QtMath>

#include <cmath>

namespace {

// The longest wait for an answer that --timeout accepts.
constexpr double MaxTimeoutSeconds = 3600;


// Which commands an option is for: every one, those that name it as their
// own in the command table, or those that encode pictures (a section of its
// own in the help).
enum class Section { Global, Command, Picture };

// One row serves the parsing, the check against the command and the help. The long name is also
// the key in m_values, whichever form was typed, so -p and --port end up in the same place.
struct OptionEntry
{
    const char *name;
    char shortName;        // 0: none
    const char *valueName; // nullptr: a switch
    Section section;
    const char *description;
    // Chooses the dithering method: not for a command that shows them all.
    bool choosesDither = false;
};

// The order is that of the help within each section, and also decides which option checkCommand()
// complains of first. A new row in the Command section must also be named by a command in the
// command table, or it is refused for every command.
const OptionEntry OptionEntries[] = {
    {"port", 'p', "PORT", Section::Global,
     "The kit's serial port, for example /dev/ttyACM0, COM3, or a relative path to a link. "
     "Default: the environment variable PELTA_PORT, else the one kit attached."},
    {"json", 0, nullptr, Section::Global, "Print machine-readable output (JSON) on standard output."},
    {"quiet", 'q', nullptr, Section::Global, "Show no progress bar."},
    {"timeout", 0, "SECONDS", Section::Global, "How long to wait for each answer of the kit (default 2)."},
    {"help", 'h', nullptr, Section::Global,
     "Show this help and end; after a command, only that command's usage, arguments and options."},
    {"version", 'v', nullptr, Section::Global, "Show the program's version and end."},
    {"slot", 0, "N", Section::Command, "also store the picture in memory slot N (counted from 1)."},
    {"watch", 0, nullptr, Section::Command,
     "after the upload, upload the picture again whenever the file changes (written anew or "
     "replaced), until interrupted (Ctrl+C or SIGTERM); the upload under way is finished first."},
    {"delay", 0, "SECONDS", Section::Command,
     "the default slide delay, 0.02 to 5.10 seconds, in steps of 0.02 (a delay between two "
     "steps is stored as the nearest step, and that is said)."},
    {"start", 0, nullptr, Section::Command,
     "restart the board once the slots and settings are stored, so that the slideshow plays at "
     "once; the board ends the connection as it restarts."},
    {"default", 0, nullptr, Section::Command, "also make the current the board's default."},
    {"yes", 0, nullptr, Section::Command, "restore without asking."},
    {"output", 'o', "FILE", Section::Command,
     "the file to write, - for standard output. preview and compare: a picture in the format its "
     "extension names (png, jpg, bmp, ... as Qt writes them; PNG without an extension or for -); "
     "export: the file, or the folder of several pictures."},
    {"model", 0, "NAME", Section::Command,
     "the panel model to preview or export for (see \"peltactl models\")."},
    {"format", 0, "F", Section::Command,
     "bin, c, pbm or xbm, whatever the output file's name; needed for a folder."},
    {"name", 0, "NAME", Section::Command,
     "the C identifier of the array (c) or picture (xbm); default: the output file's base name, "
     "made one."},
    {"view", 0, "VIEW", Section::Command,
     "portrait or landscape: the kit held upright or on its side, the panel's pixels turned a "
     "quarter anticlockwise when that is not the panel's own orientation, so that a picture the "
     "encoder turned reads upright. Default: the panel's own pixels."},
    {"fps", 0, "N", Section::Command,
     "take at most N pictures a second (0.1 to 120): a faster source is read no faster, so "
     "that a clip plays at its own pace."},

    {"dither", 0, "NAME", Section::Picture,
     "how the picture is reduced to the panel's colours: atkinson (the default, as the window "
     "does it), floyd-steinberg, jarvis, stucki, burkes, sierra (error diffusion with each "
     "kernel's standard weights; sierra is the three-row one), ordered (an 8 x 8 Bayer matrix) "
     "or threshold (no dithering: a sample of 128 or more is lit).",
     true},
    {"serpentine", 0, nullptr, Section::Picture,
     "error diffusion runs every other row from right to left, with the kernel mirrored."},
    {"linear", 0, nullptr, Section::Picture,
     "dither in linear light: each sample is turned from sRGB into linear intensity first and "
     "is lit from half the intensity, which keeps mid-tones at their brightness. The result "
     "departs from the window's."},
    {"invert", 0, nullptr, Section::Picture, "swap light and dark: a sample v becomes 255 - v."},
    {"brightness", 0, "N", Section::Picture, "-100 to 100: adds N x 255 / 100 to each sample."},
    {"contrast", 0, "N", Section::Picture,
     "-100 to 100: above 0, stretches each sample away from 128 by 100 / (100 - N), so that 100 "
     "leaves black and white only; below 0, squeezes it toward 128 by (100 + N) / 100, so that "
     "-100 leaves 128 only."},
    {"rotate", 0, "ANGLE", Section::Picture,
     "auto (the default, as the window does it: a quarter turn when the picture and the panel "
     "differ in orientation), or 0, 90, 180 or 270: the picture turned clockwise by that angle as "
     "a person looking at the kit sees it; a panel mounted upside down still gets its half turn on "
     "top."},
    {"fit", 0, "MODE", Section::Picture,
     "contain (the default, as the window does it: the whole picture, as large as fits, at the "
     "top left on black), cover (fills the panel, as small as covers it; what sticks out is cut "
     "off, equally on both sides) or stretch (fills the panel, the aspect ratio not kept)."},
};

// Names must match in full and in letter case: "--time" does not find timeout. An unknown name
// gives null, which the caller turns into the error.
const OptionEntry *findOption(const QString &name)
{
    for (const OptionEntry &entry : OptionEntries) {
        if (name == QLatin1String(entry.name))
            return &entry;
    }
    return nullptr;
}

const OptionEntry *findShortOption(QChar name)
{
    for (const OptionEntry &entry : OptionEntries) {
        // Rows without a short name hold 0 there; the first test keeps a null character from
        // matching them.
        if (entry.shortName && name == QLatin1Char(entry.shortName))
            return &entry;
    }
    return nullptr;
}

// Whether the option is for the command: every option that is for all
// commands, the command's own, and the picture options of a command that
// encodes pictures.
bool appliesTo(const OptionEntry &option, const CommandEntry &command)
{
    switch (option.section) {
    case Section::Global:
        return true;
    case Section::Command:
        return command.hasOption(QLatin1String(option.name));
    case Section::Picture:
        // A command that shows every dithering takes the other picture options, such as --linear,
        // but not the one that chooses the method.
        return command.pictures == CommandEntry::Pictures::Encoded
               || (command.pictures == CommandEntry::Pictures::EveryDither && !option.choosesDither);
    }
    // Not reached for the three sections, which all return above.
    return false;
}

// "-3", "-0.5": arguments, not options.
bool looksLikeNumber(const QString &argument)
{
    // Only the character after the dash is looked at: "-3", "-.5" and also "-3x" count as
    // arguments, and the checks of the command judge them later. No short option can therefore be
    // a digit or a dot.
    static const QRegularExpression number(QStringLiteral("^-[0-9.]"));
    return number.match(argument).hasMatch();
}

// Appends the words to the text, wrapped at the help's width: the first line
// goes on from `line` (a name in its column, or nothing), and every line's
// words start at `column`.
void appendWrapped(QString *text, QString line, const QString &words, int column)
{
    constexpr int Width = 79;
    for (const QString &word : words.split(QLatin1Char(' '))) {
        // A line is broken only once it holds words and has reached the column, so a name still
        // waiting for its description is not cut off from it. With a width of 79, a line of 70
        // characters takes a word of 8 (70 + 1 + 8 = 79) but not one of 9. A word longer than the
        // room is not split and runs past the width.
        if (!line.trimmed().isEmpty() && line.size() >= column && line.size() + 1 + word.size() > Width) {
            *text += line + QLatin1Char('\n');
            line.clear();
        }
        // A line short of the column, a name or a fresh line, is padded up to it; otherwise one
        // blank parts the words. With column 0 an empty line gets neither, so the text starts at
        // the margin.
        if (line.size() < column)
            line = line.leftJustified(column);
        else if (!line.isEmpty())
            line += QLatin1Char(' ');
        line += word;
    }
    *text += line + QLatin1Char('\n');
}

// Help entries: the name in a column of its own, the description wrapped beside it.
void addEntry(QString *text, const QString &name, const QString &description)
{
    constexpr int Indent = 2;
    constexpr int Column = 30;
    QString line = QString(Indent, QLatin1Char(' ')) + name;
    // At least two blanks must stay between name and description. With the indent of 2, a name of
    // 26 characters fits (28 + 2 = 30); one of 27 gets a line of its own and the description
    // starts on the next.
    if (line.size() + 2 > Column) {
        *text += line + QLatin1Char('\n');
        line.clear();
    }
    appendWrapped(text, line, description, Column);
}

} // namespace

bool CommandLine::fail(const QString &message)
{
    m_error = message;
    return false;
}

// Begins with a blank object, so nothing of an earlier parse stays behind, neither values nor the
// error.
bool CommandLine::parse(const QStringList &arguments)
{
    *this = CommandLine();

    QStringList positional;
    bool optionsEnded = false;
    // The first entry is the program's own name.
    const QStringList given = arguments.mid(1);
    for (int i = 0; i < given.size(); ++i) {
        const QString &argument = given.at(i);
        // A lone "-" and negative numbers begin with a dash too, so they must be picked out before
        // the option branches see them. After "--" everything is positional, even "--json" or a
        // second "--".
        if (optionsEnded || argument == QLatin1String("-") || looksLikeNumber(argument)
            || !argument.startsWith(QLatin1Char('-'))) {
            positional.append(argument);
        } else if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (argument.startsWith(QLatin1String("--"))) {
            // The index is passed along so that an option can take the next argument as its value;
            // the loop then goes on behind it.
            if (!parseLongOption(given, &i))
                return false;
        } else if (!parseShortOptions(given, &i)) {
            return false;
        }
    }

    // Help and version come before the checks of the command, so "slides --help" works without the
    // slide count. Options that are unknown or lack their value have already failed above.
    m_help = m_values.contains(QStringLiteral("help"));
    m_version = m_values.contains(QStringLiteral("version"));
    // Only the first positional argument counts here; those after it are ignored. With --help
    // alone m_command stays empty.
    if (m_help && !positional.isEmpty()) {
        // "COMMAND --help": that command's help.
        m_command = positional.first();
        if (!CommandTable::find(m_command))
            return fail(QStringLiteral("unknown command \"%1\"; see peltactl --help").arg(m_command));
    }
    if (m_help || m_version)
        return true;

    if (positional.isEmpty())
        return fail(QStringLiteral("no command given; see peltactl --help"));
    // The command is taken off the list, so m_arguments starts with the command's first own
    // argument.
    m_command = positional.takeFirst();
    m_arguments = positional;
    return checkCommand();
}

bool CommandLine::parseLongOption(const QStringList &given, int *index)
{
    QString name = given.at(*index).mid(2);
    QString value;
    // Only the first equals sign splits: "--fps=15" gives fps and 15, and "--name=a=b" gives name
    // and "a=b".
    const int equals = name.indexOf(QLatin1Char('='));
    const bool inlineValue = equals >= 0;
    if (inlineValue) {
        value = name.mid(equals + 1);
        name.truncate(equals);
    }
    const OptionEntry *entry = findOption(name);
    if (!entry)
        return fail(QStringLiteral("unknown option --%1; see peltactl --help").arg(name));
    // The next argument is taken whatever it looks like, so "--output -" and "--brightness -20"
    // work. "--port=" counts as given with an empty value and takes nothing from the next
    // argument.
    if (entry->valueName && !inlineValue) {
        if (*index + 1 >= given.size())
            return fail(QStringLiteral("option --%1 needs a value (%2)").arg(name, QLatin1String(entry->valueName)));
        value = given.at(++*index);
    } else if (!entry->valueName && inlineValue) {
        return fail(QStringLiteral("option --%1 takes no value").arg(name));
    }
    // A switch is stored with an empty value; that its name is in m_values is what says it was
    // given.
    m_values.insert(name, value);
    return true;
}

bool CommandLine::parseShortOptions(const QStringList &given, int *index)
{
    // Short options may be grouped ("-qp PORT"); a value may follow at once ("-pPORT").
    const QString &argument = given.at(*index);
    for (int j = 1; j < argument.size(); ++j) {
        const OptionEntry *entry = findShortOption(argument.at(j));
        if (!entry)
            return fail(QStringLiteral("unknown option -%1; see peltactl --help").arg(argument.at(j)));
        const QString name = QLatin1String(entry->name);
        // A switch uses up one letter only, and the next letter is looked up as another option.
        if (!entry->valueName) {
            m_values.insert(name, QString());
            continue;
        }
        // The first option that needs a value ends the group and takes what is left of it:
        // "-qpCOM3" sets quiet and gives port COM3, while "-pq" gives port the value "q".
        QString value = argument.mid(j + 1);
        // Nothing left in the group: "-qp COM3" takes the value from the next argument and moves
        // the index past it.
        if (value.isEmpty()) {
            if (*index + 1 >= given.size())
                return fail(QStringLiteral("option -%1 needs a value (%2)")
                                    .arg(argument.at(j))
                                    .arg(QLatin1String(entry->valueName)));
            value = given.at(++*index);
        }
        m_values.insert(name, value);
        break;
    }
    return true;
}

bool CommandLine::checkCommand()
{
    const CommandEntry *command = CommandTable::find(m_command);
    if (!command)
        return fail(QStringLiteral("unknown command \"%1\"; see peltactl --help").arg(m_command));

    // Goes through the table and not through what was typed, so with several misplaced options the
    // message does not depend on their order on the command line.
    for (const OptionEntry &option : OptionEntries) {
        if (m_values.contains(QLatin1String(option.name)) && !appliesTo(option, *command))
            return fail(QStringLiteral("option --%1 does not apply to %2 (usage: %3)")
                                .arg(QLatin1String(option.name), m_command, command->usage()));
    }

    const int count = m_arguments.size();
    // A negative maxArguments means that there is no upper limit, as for a list of pictures.
    if (count < command->minArguments || (command->maxArguments >= 0 && count > command->maxArguments))
        return fail(QStringLiteral("wrong number of arguments for %1 (usage: %2)").arg(m_command, command->usage()));

    // Runs after the count has been checked, so the command's own check can rely on having the
    // arguments it needs. An empty text means that it found nothing wrong.
    const QString problem = command->check(*this, *command);
    if (!problem.isEmpty())
        return fail(problem);
    return checkTimeout();
}

bool CommandLine::checkTimeout()
{
    // Without the option m_timeoutMs keeps the value it had from the start.
    if (!isSet(QStringLiteral("timeout")))
        return true;
    const QString text = value(QStringLiteral("timeout"));
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    // "nan" parses as a number and would slip through the range test below, since both of its
    // comparisons are false for it.
    if (!ok || !std::isfinite(seconds))
        return fail(QStringLiteral("timeout \"%1\" is not a number of seconds").arg(text));
    if (seconds <= 0 || seconds > MaxTimeoutSeconds)
        return fail(QStringLiteral("timeout %1 s is out of range (more than 0 up to %2 s)")
                            .arg(text)
                            .arg(MaxTimeoutSeconds));
    // Rounded up, so that a very short wait does not become 0: 0.0004 s gives 1 ms, 1.5 s gives
    // 1500. The upper limit comes to 3600000 ms, well within an int.
    m_timeoutMs = qMax(1, qCeil(seconds * 1000));
    return true;
}

namespace {

// "-p, --port PORT", "    --slot N".
QString optionNames(const OptionEntry &entry)
{
    // The four blanks are as wide as "-p, ", so the long names stand under each other.
    QString name = entry.shortName ? QStringLiteral("-%1, ").arg(QLatin1Char(entry.shortName))
                                   : QStringLiteral("    ");
    name += QStringLiteral("--") + QLatin1String(entry.name);
    if (entry.valueName)
        name += QLatin1Char(' ') + QLatin1String(entry.valueName);
    return name;
}

// The commands whose own option it is, in the command table's order: "slides, slideshow".
QString ownersOf(const OptionEntry &entry)
{
    QStringList owners;
    // Asks the commands and not the option row, which does not know its owners, so the help
    // follows the command table by itself.
    for (const CommandEntry *command : CommandTable::all()) {
        if (command->hasOption(QLatin1String(entry.name)))
            owners << QLatin1String(command->name);
    }
    return owners.join(QStringLiteral(", "));
}

void addOptions(QString *text, Section section)
{
    for (const OptionEntry &entry : OptionEntries) {
        if (entry.section != section)
            continue;
        QString description = QLatin1String(entry.description);
        // The owners go in front, as in "slides, slideshow: the default slide delay"; this is why
        // the descriptions of that section begin in lower case.
        if (section == Section::Command)
            description = ownersOf(entry) + QStringLiteral(": ") + description;
        if (entry.choosesDither)
            description += QStringLiteral(" Not for compare, which shows them all.");
        addEntry(text, optionNames(entry), description);
    }
}

// The options of one command in a section, under the title; nothing when it has none.
void addOptionsOf(QString *text, const CommandEntry &command, Section section, const QString &title)
{
    // Gathered apart from the text, so that the title is written only when there is an entry to
    // stand under it.
    QString entries;
    for (const OptionEntry &entry : OptionEntries) {
        if (entry.section != section || !appliesTo(entry, command))
            continue;
        // A command may describe an option in its own words; the table's description serves when
        // it has none.
        const QString own = command.optionDescription(QLatin1String(entry.name));
        addEntry(&entries, optionNames(entry), own.isEmpty() ? QLatin1String(entry.description) : own);
    }
    if (!entries.isEmpty())
        *text += QLatin1Char('\n') + title + QStringLiteral(":\n") + entries;
}

// The exit codes and examples that end the help.
void addClosing(QString *text)
{
    *text += QStringLiteral("\nExit status:\n");
    // The codes are written out here and not taken from a constant, so a change to an exit code
    // has to be made in this text as well.
    addEntry(text, QStringLiteral("0"), QStringLiteral("Done."));
    addEntry(text, QStringLiteral("1"),
             QStringLiteral("A usage error, a bad argument (out of range, unknown colour or "
                            "model), or an unreadable picture; nothing was sent after the model "
                            "query."));
    addEntry(text, QStringLiteral("2"),
             QStringLiteral("No kit found, several kits found, or the port cannot be opened."));
    addEntry(text, QStringLiteral("3"),
             QStringLiteral("The kit did not answer in time, or was lost before every byte was "
                            "sent."));
    addEntry(text, QStringLiteral("130"),
             QStringLiteral("Interrupted (Ctrl+C or SIGTERM), however early; stream and show --watch "
                            "end as at the end of their input instead."));
    *text += QStringLiteral(
            "\n"
            "Examples:\n"
            "  peltactl info\n"
            "  peltactl --port /dev/ttyACM0 show logo.png --slot 1\n"
            "  peltactl slideshow pictures/*.png --delay 2.5 --start\n"
            "  peltactl help slideshow\n"
            "  peltactl --json info\n"
            "  peltactl led 12.5 --default\n"
            "  peltactl preview photo.jpg --model LS013B7DH05 -o preview.png\n"
            "  peltactl preview photo.jpg --dither floyd-steinberg --serpentine -o fs.png\n"
            "  peltactl compare photo.jpg -o sheet.png --model LPM027M128B\n"
            "  peltactl export logo.png --model LS013B7DH05 -o logo.h\n"
            "  peltactl show dashboard.png --watch\n"
            "  ffmpeg -i clip.mp4 -vf fps=15 -f image2pipe -c:v png - \\\n"
            "      | peltactl stream - --fps 15\n");
}

} // namespace

// Entries are wrapped by addEntry(), while the fixed paragraphs carry their own line breaks and
// have to be wrapped by hand when they change.
QString CommandLine::helpText()
{
    QString text = QStringLiteral(
            "Usage: peltactl [options] COMMAND [arguments]\n"
            "\n"
            "Drives an Orva Pelta dev kit from the command line and from scripts: shows\n"
            "pictures, fills and clears the screen, stores and recalls memory slots, sets\n"
            "up slideshows, switches the LED front light, restores the factory pictures,\n"
            "reports what the board says, and previews a picture for any panel without a\n"
            "kit, or exports the bytes the panel gets. Commands that depend on the panel\n"
            "first ask the board for its model.\n"
            "\n"
            "Commands:\n");
    for (const CommandEntry *command : CommandTable::all()) {
        const CommandEntry &entry = *command;
        QString name = QLatin1String(entry.name);
        // Tests the first character: a command without arguments has an empty synopsis and gets no
        // trailing blank. The pointer itself must not be null.
        if (*entry.synopsis)
            name += QLatin1Char(' ') + QLatin1String(entry.synopsis);
        addEntry(&text, name, QLatin1String(entry.description));
    }

    text += QStringLiteral("\nOptions:\n");
    addOptions(&text, Section::Global);
    text += QStringLiteral("\nCommand options:\n");
    addOptions(&text, Section::Command);
    // The commands are named by hand in this paragraph, so one that starts or stops encoding
    // pictures has to be changed here as well as in the command table.
    text += QStringLiteral(
            "\n"
            "Picture options, for show, slideshow, preview, stream, compare and export;\n"
            "without them a picture is encoded exactly as the window encodes it:\n");
    addOptions(&text, Section::Picture);
    // By this formula pure red (255, 0, 0) has the grey level 30 x 255 / 100 = 76, the half
    // dropped.
    text += QStringLiteral(
            "\n"
            "A sample is the grey level (30 x red + 59 x green + 11 x blue) / 100 on a\n"
            "monochrome panel, and each of red, green and blue on a colour panel. --invert,\n"
            "--contrast, --brightness and --linear apply in that order, before dithering;\n"
            "each result is held to 0..255, and divisions drop the fraction.\n");

    text += QStringLiteral(
            "\n"
            "With --json, standard output holds one JSON document: what the command\n"
            "reports, or an object that says what it did, with these keys:\n");
    for (const CommandEntry *command : CommandTable::all()) {
        // Commands with an empty jsonKeys are left out of the list; as with the synopsis, the
        // pointer must not be null.
        if (*command->jsonKeys)
            addEntry(&text, QLatin1String(command->name), QLatin1String(command->jsonKeys));
    }
    text += QStringLiteral(
            "A command that fails prints an object with \"error\" (the message that ended\n"
            "it, as on standard error) and \"exit_code\", beside the keys of what it had\n"
            "done by then.\n");

    text += QStringLiteral(
            "\n"
            "Options may come before or after the command; \"--\" ends the options. Commands\n"
            "that talk to the kit wait until their last byte has left the port before they\n"
            "end. show, slideshow and restore show a progress bar on standard error when it\n"
            "is a terminal, unless --quiet is given; there show --watch tells what it\n"
            "watches, and the time, file and bytes of each upload. stream and show --watch\n"
            "end cleanly on Ctrl+C or SIGTERM, once the upload under way has left.\n"
            "Interrupted so, show, slideshow and restore finish the picture under way, send\n"
            "nothing more and tell what was done; a second Ctrl+C ends them at once, in the\n"
            "middle of that picture if need be, and tells how to bring the kit back. Any\n"
            "other command sends nothing more and ends with status 130.\n"
            "\n"
            "Environment:\n");
    addEntry(&text, QStringLiteral("PELTA_PORT"), QStringLiteral("The kit's port when --port is not given."));
    addClosing(&text);
    return text;
}

QString CommandLine::commandHelpText(const QString &command)
{
    // Gives an empty text for a name that is not in the table. For "COMMAND --help" parse() has
    // already refused such a name.
    const CommandEntry *entry = CommandTable::find(command);
    if (!entry)
        return QString();
    QString text = QStringLiteral("Usage: ") + entry->usage() + QStringLiteral("\n\n");
    // Column 0 and an empty first line make this a plain paragraph from the left margin.
    appendWrapped(&text, QString(), QLatin1String(entry->description), 0);
    // Only the command's own and its picture options are listed, each group left out when empty;
    // the options for every command are just pointed to at the end.
    addOptionsOf(&text, *entry, Section::Command, QStringLiteral("Options"));
    addOptionsOf(&text, *entry, Section::Picture, QStringLiteral("Picture options"));
    if (*entry->jsonKeys) {
        text += QLatin1Char('\n');
        appendWrapped(&text, QString(),
                      QStringLiteral("With --json: %1. On failure, an object with error and exit_code, beside "
                                     "the keys of what was done by then.")
                              .arg(QLatin1String(entry->jsonKeys)),
                      0);
    }
    text += QStringLiteral("\nOptions for every command, such as --port and --json: see peltactl --help.\n");
    return text;
}
