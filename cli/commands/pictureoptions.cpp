/*
 * Builds the encoding options from the command line, checking those that carry a value and noting
 * the plain switches. The work goes into a local object that is copied to the caller at the end,
 * so a failure leaves the caller's options as they were.
 */
#include "pictureoptions.h"

#include "argumentcheck.h"
#include "commandline.h"
#include "output.h"

namespace PictureOptions {

bool read(const CommandLine &commandLine, EncodeOptions *result)
{
    EncodeOptions options;
    QString error;
    auto given = [&commandLine](const char *name) { return commandLine.isSet(QLatin1String(name)); };
    auto text = [&commandLine](const char *name) { return commandLine.value(QLatin1String(name)); };
    // The chain stops at the first bad value, so one error is told even if several are bad.
    if ((given("dither") && !ArgumentCheck::ditherMethod(text("dither"), &options.dither, &error))
        || (given("brightness")
            && !ArgumentCheck::level(QStringLiteral("brightness"), text("brightness"),
                                     &options.brightness, &error))
        || (given("contrast")
            && !ArgumentCheck::level(QStringLiteral("contrast"), text("contrast"),
                                     &options.contrast, &error))
        || (given("rotate") && !ArgumentCheck::rotation(text("rotate"), &options.rotation, &error))
        || (given("fit") && !ArgumentCheck::fit(text("fit"), &options.fit, &error))) {
        Output::error(error);
        return false;
    }
    options.serpentine = given("serpentine");
    options.linear = given("linear");
    options.invert = given("invert");
    *result = options;
    return true;
}

} // namespace PictureOptions
