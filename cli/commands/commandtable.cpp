/*
 * Keeps the constant table that ties a command's name to its help text, argument limits, own
 * options, command-line check and factory function, and answers lookups in it. A lookup hands out
 * a pointer to a row; through it check() yields a usage error or an empty string, and create()
 * builds the object that carries the command out. The rows are filled by position, so a field
 * added to or moved within CommandEntry has to be matched in each row. The pointers stay good for
 * as long as the static table exists.
 */
#include "commandtable.h"

#include "commandline.h"
#include "exportcommand.h"
#include "helpcommand.h"
#include "infocommand.h"
#include "ledcommand.h"
#include "listcommand.h"
#include "modelcommand.h"
#include "modelscommand.h"
#include "previewcommand.h"
#include "resetcommand.h"
#include "restorecommand.h"
#include "screencommand.h"
#include "showcommand.h"
#include "slidescommand.h"
#include "slideshowcommand.h"
#include "slotcommand.h"
#include "streamcommand.h"

namespace {

using Pictures = CommandEntry::Pictures;

// Builds the command of a row that needs no variant. Naming make<T> in the table gives a plain
// function pointer, so nothing is constructed until create() is called. T has to derive from
// Command and take these two arguments in its constructor, or the row does not compile.
template<typename T>
std::unique_ptr<Command> make(const CommandLine &commandLine, StopSignals &stopSignals)
{
    // The result converts to a unique_ptr<Command>, which deletes the object through the base
    // class, so Command needs a virtual destructor.
    return std::make_unique<T>(commandLine, stopSignals);
}

// Lets one class serve two rows: Variant is part of the function itself, because the create
// pointer has no room for captured state. ScreenCommand thus serves fill and clear, SlotCommand
// store and recall, and PreviewCommand preview and compare, told apart by the third constructor
// argument.
template<typename T, auto Variant>
std::unique_ptr<Command> makeFor(const CommandLine &commandLine, StopSignals &stopSignals)
{
    return std::make_unique<T>(commandLine, stopSignals, Variant);
}

// Fills the check field of rows with nothing further to test, so that check can be called without
// a test for nullptr; the empty string means no usage error.
QString noCheck(const CommandLine &, const CommandEntry &)
{
    return QString();
}

// Takes the first argument unguarded, so the argument count has to be checked before this is
// called; the led row sets its minimum to 1.
QString checkDefaultCurrent(const CommandLine &commandLine, const CommandEntry &entry)
{
    // Lower case makes ON and Off count as states too: "led ON --default" is refused, while "led
    // 5.0 --default" passes, its number not being looked at here.
    const QString state = commandLine.arguments().first().toLower();
    if (commandLine.isSet(QStringLiteral("default"))
        && (state == QLatin1String("on") || state == QLatin1String("off")))
        return QStringLiteral("option --default needs a current (usage: %1)").arg(entry.usage());
    return QString();
}

// Shared by preview, compare and export, whose names and usage reach the message through entry.
QString checkOutputGiven(const CommandLine &commandLine, const CommandEntry &entry)
{
    // Tests the value rather than isSet(), so an empty file name is refused like a missing option.
    if (commandLine.value(QStringLiteral("output")).isEmpty())
        return QStringLiteral("%1 needs the file to write (usage: %2)").arg(QLatin1String(entry.name), entry.usage());
    return QString();
}

// In the order the help lists them.
const CommandEntry Table[] = {
    {"list", "", 0, 0,
     "List the attached kits: port, system location, serial number and description.",
     {}, Pictures::None, noCheck,
     "an array of objects with port, location, serial and description",
     make<ListCommand>},
    {"models", "", 0, 0,
     "List the panel models: name, width, height, colour, memory slots and number of factory "
     "pictures.",
     {}, Pictures::None, noCheck,
     "an array of objects with name, width, height, color, slots and factory_pictures",
     make<ModelsCommand>},
    {"info", "", 0, 0,
     "Show what the kit reports: firmware version, panel model, size, colour, memory slots, "
     "default LED current (mA), default slide delay (s) and slide count.",
     {}, Pictures::None, noCheck,
     "port, version, model, width, height, color, slots, current_ma, delay_s, slides",
     make<InfoCommand>},
    {"model", "[NAME]", 0, 1,
     "Show the panel model. With NAME, tell the board which panel is attached, then read it "
     "back.",
     {}, Pictures::None, noCheck,
     "port, model",
     make<ModelCommand>},
    {"show", "IMAGE [--slot N] [--watch]", 1, 1,
     "Upload a picture (a file, or - for standard input) to the screen, turned, fitted and "
     "dithered for the panel. With --slot, also store it in memory slot N. With --watch, upload "
     "it again whenever the file changes, until interrupted.",
     {{"slot", nullptr}, {"watch", nullptr}}, Pictures::Encoded, noCheck,
     "port, model, bytes, slot (null without --slot); with --watch: port, model, uploads",
     make<ShowCommand>},
    {"fill", "COLOR", 1, 1,
     "Fill the screen with a colour: Black, Red, Green, Yellow, Blue, Magenta, Cyan or White, "
     "in any letter case, or its code 0 to 7.",
     {}, Pictures::None, noCheck,
     "port, color, shows (what the panel shows: on a monochrome panel, white for every colour but "
     "black)",
     makeFor<ScreenCommand, ScreenCommand::Action::Fill>},
    {"clear", "", 0, 0, "Clear the screen.",
     {}, Pictures::None, noCheck,
     "port, cleared",
     makeFor<ScreenCommand, ScreenCommand::Action::Clear>},
    {"store", "N", 1, 1, "Store the screen in memory slot N (counted from 1).",
     {}, Pictures::None, noCheck,
     "port, model, slot",
     makeFor<SlotCommand, SlotCommand::Action::Store>},
    {"recall", "N", 1, 1, "Show memory slot N (counted from 1).",
     {}, Pictures::None, noCheck,
     "port, model, slot",
     makeFor<SlotCommand, SlotCommand::Action::Recall>},
    {"slides", "COUNT [--delay SECONDS]", 1, 1,
     "Set the slide count (1 to the panel's memory slots - 1) and, with --delay, the default "
     "slide delay.",
     {{"delay", nullptr}}, Pictures::None, noCheck,
     "port, model, slides, delay_s (null without --delay)",
     make<SlidesCommand>},
    {"slideshow", "IMAGE... [--delay SECONDS] [--start]", 1, -1,
     "Put the pictures into memory slots 1, 2, ... in the order given, set the slide count to "
     "their number and, with --delay, the default slide delay. The board plays its slideshow "
     "when it starts up (plugged in, or reset), until the first command comes: with --start it "
     "is restarted at once, else the last line says how to start it.",
     {{"delay", nullptr}, {"start", nullptr}}, Pictures::Encoded, noCheck,
     "port, model, pictures, slides, delay_s (null without --delay), restarts",
     make<SlideshowCommand>},
    {"led", "on|off|MA [--default]", 1, 1,
     "Switch the LED front light on or off, or set its current to MA milliamperes (1.0 to "
     "25.0), live; with --default also as the board's default current.",
     {{"default", nullptr}}, Pictures::None, checkDefaultCurrent,
     "port, led (\"on\" or \"off\") or current_ma, and default",
     make<LedCommand>},
    {"restore", "[--yes]", 0, 0,
     "Restore the factory pictures and settings of the panel; the board then restarts. Asks "
     "first, unless --yes is given; without a terminal, --yes is needed.",
     {{"yes", nullptr}}, Pictures::None, noCheck,
     "port, model, pictures, slides, delay_s, current_ma, restarts",
     make<RestoreCommand>},
    {"reset", "", 0, 0,
     "Restart the board, as unplugging the kit and plugging it in again does: it shows slot 1 "
     "and plays its slideshow until the first command comes. The board ends the connection as "
     "it restarts.",
     {}, Pictures::None, noCheck,
     "port, restarts",
     make<ResetCommand>},
    {"preview", "IMAGE -o OUT.png [--model NAME] [--view VIEW]", 1, 1,
     "Write, as a picture the size of the panel, exactly what the panel will show after \"show "
     "IMAGE\", as a person looking at the kit sees it: a PNG, or the format that OUT's extension "
     "names (jpg, bmp, ...; an extension of no format Qt writes is refused). No kit needed: for "
     "the model NAME, else for the panel of the kit on the port given by --port or PELTA_PORT, "
     "else for LS027B7DH01.",
     {{"output", "the picture to write, - for standard output: PNG, or the format its extension "
                  "names (png, jpg, bmp, ... as Qt writes them; PNG without an extension or for -)."},
      {"model", "the panel model to preview for (see \"peltactl models\")."},
      {"view", nullptr}},
     Pictures::Encoded, checkOutputGiven,
     "model, output (not for -)",
     makeFor<PreviewCommand, PreviewCommand::Sheet::Preview>},
    {"compare", "IMAGE -o SHEET.png [--model NAME]", 1, 1,
     "Write one picture with the picture as the panel will show it with each dithering method "
     "side by side, each labelled, at twice the size with crisp pixels. No kit needed; the panel "
     "and the format are chosen as for preview.",
     {{"output", "the sheet to write, - for standard output: PNG, or the format its extension "
                  "names (png, jpg, bmp, ... as Qt writes them; PNG without an extension or for -)."},
      {"model", "the panel model to compare for (see \"peltactl models\")."}},
     Pictures::EveryDither, checkOutputGiven,
     "model, output (not for -)",
     makeFor<PreviewCommand, PreviewCommand::Sheet::Comparison>},
    {"export", "IMAGE... -o OUT [--model NAME] [--format F] [--name NAME]", 1, -1,
     "Write the bytes that \"show IMAGE\" sends the panel into a file, for firmware and tests: bin "
     "(the bytes as they stand), c (a C header: the bytes as an array, with its size), or pbm or "
     "xbm (a black-and-white picture of the panel's pixels in the panel's own order; monochrome "
     "panels only). The format follows OUT's extension (.bin, .h or .c, .pbm, .xbm), or --format. "
     "With several pictures, OUT is a folder (made if missing) that gets a file for each, named "
     "after it; a picture that fails is reported, the others are still written, and the exit "
     "status is 1. No kit needed; the panel is chosen as for preview.",
     {{"output", "the file to write, - for standard output; with several pictures, the folder that "
                  "gets a file for each."},
      {"model", "the panel model to export for (see \"peltactl models\")."},
      {"format", nullptr},
      {"name", nullptr}}, Pictures::Encoded, checkOutputGiven,
     "model, format, files (not for -)",
     make<ExportCommand>},
    {"stream", "[FILE|-] [--fps N]", 0, 1,
     "Show pictures as they come: PNG or JPEG pictures written one after another to standard "
     "input (- or nothing) or into FILE, as \"ffmpeg -f image2pipe\" writes them, or the "
     "pictures of a folder in name order. When the kit falls behind, older pictures are dropped "
     "and the newest one is shown; the last one always is. A file or a folder is read as fast as "
     "it goes: give --fps to play it at a pace. A broken picture is skipped with a message. Ends "
     "with the pictures read, shown, dropped and broken, and the rate achieved.",
     {{"fps", nullptr}}, Pictures::Encoded, noCheck,
     "frames_read, frames_shown, frames_dropped, frames_broken, seconds, fps",
     make<StreamCommand>},
    {"help", "[COMMAND]", 0, 1,
     "Show the usage, arguments and options of COMMAND (as \"peltactl COMMAND --help\" does); "
     "without COMMAND, this help.",
     {}, Pictures::None, noCheck,
     "",
     make<HelpCommand>},
};

} // namespace

bool CommandEntry::hasOption(const QString &option) const
{
    for (const CommandOption &own : options) {
        // The match is exact, in letter case too, and takes the name without its dashes: slides
        // has "delay", but not "--delay" or "Delay".
        if (option == QLatin1String(own.name))
            return true;
    }
    return false;
}

// An empty result means either that the option is not the command's own or that its row leaves the
// text to the general help; hasOption() tells the two apart. For preview, "model" gives a text of
// its own, while "view" gives an empty string.
QString CommandEntry::optionDescription(const QString &option) const
{
    for (const CommandOption &own : options) {
        // fromLatin1() turns a nullptr description into a null string, so no separate test is
        // needed. It reads one character per byte: a UTF-8 letter beyond ASCII in the table would
        // come out as several.
        if (option == QLatin1String(own.name))
            return QString::fromLatin1(own.description);
    }
    return QString();
}

QString CommandEntry::usage() const
{
    QString text = QStringLiteral("peltactl [options] ") + QLatin1String(name);
    // The synopsis is dereferenced, so a row without arguments holds an empty string, not nullptr.
    // The test avoids a trailing space: clear gives "peltactl [options] clear", slides gives
    // "peltactl [options] slides COUNT [--delay SECONDS]".
    if (*synopsis)
        text += QLatin1Char(' ') + QLatin1String(synopsis);
    return text;
}

namespace CommandTable {

// The vector is new at each call, but its pointers lead into the table, so the caller must not
// delete them. The rows hold QVector members and are built at program start-up: a static
// initialiser in another source file could run earlier and find them not yet filled.
QVector<const CommandEntry *> all()
{
    QVector<const CommandEntry *> entries;
    // Taken by reference: with a copy, the address would be that of the loop variable, gone after
    // the loop.
    for (const CommandEntry &entry : Table)
        entries.append(&entry);
    return entries;
}

// Stops at the first match, so a second row of the same name would not be reached. Letter case
// counts: "Show" gives nullptr, which the caller has to test for.
const CommandEntry *find(const QString &name)
{
    for (const CommandEntry &entry : Table) {
        if (name == QLatin1String(entry.name))
            return &entry;
    }
    return nullptr;
}

} // namespace CommandTable
