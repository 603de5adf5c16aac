#ifndef EXITCODE_H
#define EXITCODE_H

// The exit codes of peltactl, as its help lists them.
namespace ExitCode {

enum : int {
    Done = 0,
    BadInput = 1,      // usage, a bad argument or an unreadable picture
    NoKit = 2,         // no kit found, or the port cannot be opened
    NoAnswer = 3,      // the kit did not answer in time, or was lost too early
    Interrupted = 130, // Ctrl+C or SIGTERM during an upload, as a shell reports Ctrl+C
};

} // namespace ExitCode

#endif // EXITCODE_H
