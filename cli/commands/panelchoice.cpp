/*
 * Settles the panel model in two steps, so that callers can check other input in between.
 * readModel() leaves the name alone when --model isn't given, and settle() takes an empty name as
 * the sign to ask a kit or use the default.
 */
#include "panelchoice.h"

#include "argumentcheck.h"
#include "commandline.h"
#include "exitcode.h"
#include "kitaccess.h"
#include "modelinfo.h"
#include "output.h"

namespace PanelChoice {

int readModel(const CommandLine &commandLine, QString *modelName)
{
    QString error;
    const QString modelText = commandLine.value(QStringLiteral("model"));
    if (commandLine.isSet(QStringLiteral("model")) && !ArgumentCheck::model(modelText, modelName, &error))
        return Output::fail(ExitCode::BadInput, error);
    return ExitCode::Done;
}

int settle(const CommandLine &commandLine, StopSignals &stopSignals, QString *modelName)
{
    if (modelName->isEmpty() && !KitAccess::givenPort(commandLine).isEmpty()) {
        KitAccess kit(commandLine, stopSignals);
        int result = kit.openWithPanel();
        if (result == ExitCode::Done)
            result = kit.finish();
        // The name is taken only after finish() succeeded, so a failure leaves it empty.
        if (result != ExitCode::Done)
            return result;
        *modelName = kit.modelName();
    }
    if (modelName->isEmpty())
        *modelName = QLatin1String(DefaultModelName);
    return ExitCode::Done;
}

} // namespace PanelChoice
