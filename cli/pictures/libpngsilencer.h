#ifndef LIBPNGSILENCER_H
#define LIBPNGSILENCER_H

#include <QtGlobal>

// libpng prints each of its errors on the standard error ("libpng error:
// Read Error") before it gives up: Qt's PNG reader leaves libpng's error
// function unset, and libpng's default one prints. A program that says in
// its own words why a picture cannot be read drops those lines: while an
// object of this class lives, the lines that libpng's default error function
// prints on this thread go nowhere. Everything else, from every thread,
// reaches the standard error as before.
//
// It takes a standard error stream of the program's own, which the C library
// offers on glibc; elsewhere (Windows) libpng's lines still show.
class LibpngSilencer
{
public:
    LibpngSilencer();
    ~LibpngSilencer();

    // Puts the program's own standard error stream in place, once. Called on
    // the main thread before others write to the standard error; the first
    // object calls it otherwise.
    static void install();

private:
    Q_DISABLE_COPY(LibpngSilencer)
};

#endif // LIBPNGSILENCER_H
