#include "commandtable.h"

#include "commands.h"

namespace {

// In the order the help lists them.
const CommandSpec Table[] = {
    {"list", "", 0, 0,
     "List the attached kits: port, system location, serial number and description.",
     &Commands::list},
    {"models", "", 0, 0,
     "List the panel models: name, width, height, colour, memory slots and number of factory "
     "pictures.",
     &Commands::models},
    {"info", "", 0, 0,
     "Show what the kit reports: firmware version, panel model, size, colour, memory slots, "
     "default LED current (mA), default slide delay (s) and slide count.",
     &Commands::info},
    {"model", "[NAME]", 0, 1,
     "Show the panel model. With NAME, tell the board which panel is attached, then read it "
     "back.",
     &Commands::model},
    {"show", "IMAGE [--slot N] [--watch]", 1, 1,
     "Upload a picture (a file, or - for standard input) to the screen, turned, fitted and "
     "dithered for the panel. With --slot, also store it in memory slot N. With --watch, upload "
     "it again whenever the file changes, until interrupted.",
     &Commands::show},
    {"fill", "COLOR", 1, 1,
     "Fill the screen with a colour: Black, Red, Green, Yellow, Blue, Magenta, Cyan or White, "
     "in any letter case, or its code 0 to 7.",
     &Commands::fill},
    {"clear", "", 0, 0, "Clear the screen.",
     &Commands::clear},
    {"store", "N", 1, 1, "Store the screen in memory slot N (counted from 1).",
     &Commands::storeOrRecall},
    {"recall", "N", 1, 1, "Show memory slot N (counted from 1).",
     &Commands::storeOrRecall},
    {"slides", "COUNT [--delay SECONDS]", 1, 1,
     "Set the slide count (1 to the panel's memory slots - 1) and, with --delay, the default "
     "slide delay.",
     &Commands::slides},
    {"slideshow", "IMAGE... [--delay SECONDS] [--start]", 1, -1,
     "Put the pictures into memory slots 1, 2, ... in the order given, set the slide count to "
     "their number and, with --delay, the default slide delay. The board plays its slideshow "
     "when it starts up (plugged in, or reset), until the first command comes: with --start it "
     "is restarted at once, else the last line says how to start it.",
     &Commands::slideshow},
    {"led", "on|off|MA [--default]", 1, 1,
     "Switch the LED front light on or off, or set its current to MA milliamperes (1.0 to "
     "25.0), live; with --default also as the board's default current.",
     &Commands::led},
    {"restore", "[--yes]", 0, 0,
     "Restore the factory pictures and settings of the panel; the board then restarts. Asks "
     "first, unless --yes is given; without a terminal, --yes is needed.",
     &Commands::restore},
    {"reset", "", 0, 0,
     "Restart the board, as unplugging the kit and plugging it in again does: it shows slot 1 "
     "and plays its slideshow until the first command comes. The board ends the connection as "
     "it restarts.",
     &Commands::reset},
    {"preview", "IMAGE -o OUT.png [--model NAME] [--view VIEW]", 1, 1,
     "Write, as a picture the size of the panel, exactly what the panel will show after \"show "
     "IMAGE\", as a person looking at the kit sees it: a PNG, or the format that OUT's extension "
     "names (jpg, bmp, ...; an extension of no format Qt writes is refused). No kit needed: for "
     "the model NAME, else for the panel of the kit on the port given by --port or PELTA_PORT, "
     "else for LS027B7DH01.",
     &Commands::preview},
    {"compare", "IMAGE -o SHEET.png [--model NAME]", 1, 1,
     "Write one picture with the picture as the panel will show it with each dithering method "
     "side by side, each labelled, at twice the size with crisp pixels. No kit needed; the panel "
     "and the format are chosen as for preview.",
     &Commands::compare},
    {"export", "IMAGE... -o OUT [--model NAME] [--format F] [--name NAME]", 1, -1,
     "Write the bytes that \"show IMAGE\" sends the panel into a file, for firmware and tests: bin "
     "(the bytes as they stand), c (a C header: the bytes as an array, with its size), or pbm or "
     "xbm (a black-and-white picture of the panel's pixels in the panel's own order; monochrome "
     "panels only). The format follows OUT's extension (.bin, .h or .c, .pbm, .xbm), or --format. "
     "With several pictures, OUT is a folder (made if missing) that gets a file for each, named "
     "after it; a picture that fails is reported, the others are still written, and the exit "
     "status is 1. No kit needed; the panel is chosen as for preview.",
     &Commands::exportPictures},
    {"stream", "[FILE|-] [--fps N]", 0, 1,
     "Show pictures as they come: PNG or JPEG pictures written one after another to standard "
     "input (- or nothing) or into FILE, as \"ffmpeg -f image2pipe\" writes them, or the "
     "pictures of a folder in name order. When the kit falls behind, older pictures are dropped "
     "and the newest one is shown; the last one always is. A file or a folder is read as fast as "
     "it goes: give --fps to play it at a pace. A broken picture is skipped with a message. Ends "
     "with the pictures read, shown, dropped and broken, and the rate achieved.",
     &Commands::stream},
    {"help", "[COMMAND]", 0, 1,
     "Show the usage, arguments and options of COMMAND (as \"peltactl COMMAND --help\" does); "
     "without COMMAND, this help.",
     &Commands::help},
};

} // namespace

namespace CommandTable {

QVector<const CommandSpec *> all()
{
    QVector<const CommandSpec *> specs;
    for (const CommandSpec &spec : Table)
        specs.append(&spec);
    return specs;
}

const CommandSpec *find(const QString &name)
{
    for (const CommandSpec &spec : Table) {
        if (name == QLatin1String(spec.name))
            return &spec;
    }
    return nullptr;
}

} // namespace CommandTable
