/*
 * Asks the kit for its panel model, sending a new one along when the command line names it. The
 * name is checked before the kit is opened. What gets printed is the board's own answer and not
 * the wanted name, so a setting that the board didn't take shows up as a difference between the
 * two and fails the command.
 */
#include "modelcommand.h"

#include "argumentcheck.h"
#include "commandline.h"
#include "exitcode.h"
#include "kitaccess.h"
#include "tavikcommands.h"

#include <QJsonObject>

int ModelCommand::run()
{
    using Kind = BoardAnswers::Answer::Kind;
    QString wanted;
    QString error;
    const bool setting = !m_commandLine.arguments().isEmpty();
    if (setting && !ArgumentCheck::model(m_commandLine.arguments().first(), &wanted, &error))
        return Output::fail(ExitCode::BadInput, error);

    KitAccess kit(m_commandLine, m_stopSignals);
    int result = kit.open();
    if (result != ExitCode::Done)
        return result;
    const QByteArrayList commands = setting ? QByteArrayList {TavikCommands::setModel(wanted)} : QByteArrayList();
    result = kit.ask({Kind::Model}, commands);
    if (result != ExitCode::Done)
        return result;
    result = kit.finish();
    if (result != ExitCode::Done)
        return result;

    const QString reported = kit.connection().answer(Kind::Model).text;
    if (m_output.isJson()) {
        m_output.json(QJsonDocument(QJsonObject {{QStringLiteral("port"), kit.portShown()},
                                                 {QStringLiteral("model"), reported}}));
    } else {
        m_output.fields({{QStringLiteral("Panel model"), reported}});
    }
    // Compared after printing, so the output tells the model in force even when the exit code is a
    // failure.
    if (setting && reported != wanted)
        return Output::fail(ExitCode::BadInput, QStringLiteral("the board kept the panel model %1 instead of %2")
                                                        .arg(reported, wanted));
    return ExitCode::Done;
}
