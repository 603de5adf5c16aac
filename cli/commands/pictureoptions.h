#ifndef PICTUREOPTIONS_H
#define PICTUREOPTIONS_H

#include "encodeoptions.h"

class CommandLine;

namespace PictureOptions {

// How the commands that encode pictures encode them, from --dither,
// --brightness, --contrast, --rotate, --fit, --serpentine, --linear and
// --invert. False, reported, when one is bad.
bool read(const CommandLine &commandLine, EncodeOptions *options);

} // namespace PictureOptions

#endif // PICTUREOPTIONS_H
