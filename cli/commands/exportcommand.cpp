/*
 * Encodes pictures for one panel and writes each to a file of its own, or a single one to standard
 * output. run() first goes through the command line: readTargets() fills the format, the folder
 * and the file names, then the model and picture options are read, and PanelChoice::settle() comes
 * last, so that a bad option ends the command before it. The loop then relies on m_files holding
 * one name per picture in argument order. A picture that fails does not stop the others, but turns
 * the exit code into BadInput.
 */
#include "exportcommand.h"

#include "commandline.h"
#include "exitcode.h"
#include "imageencoder.h"
#include "modelinfo.h"
#include "panelchoice.h"
#include "pictureoptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSaveFile>

#include <cstdio>

namespace {

// Quoted in the error messages only; it has to be kept in step with the names PanelExport accepts.
const char Formats[] = "bin, c, pbm or xbm";

// This run's command line as a shell takes it, for the C header's comment.
QString commandText()
{
    // The pattern needs at least one character, so an empty argument is quoted as '' instead of
    // vanishing from the line.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./=:,+@%-]+$"));
    QStringList words = {QStringLiteral("peltactl")};
    // The program's own path is dropped for the fixed word, so the text does not depend on where
    // it is installed. The argument is a copy because quoting changes it.
    for (QString argument : QCoreApplication::arguments().mid(1)) {
        // Nothing can be escaped inside single quotes, so a quote closes them, adds an escaped
        // quote and opens them again: it's becomes 'it'\''s'.
        if (!plain.match(argument).hasMatch())
            argument = QLatin1Char('\'') + argument.replace(QLatin1String("'"), QLatin1String("'\\''")) + QLatin1Char('\'');
        words << argument;
    }
    return words.join(QLatin1Char(' '));
}

} // namespace

int ExportCommand::run()
{
    QString modelName;
    int result = readTargets();
    if (result == ExitCode::Done)
        result = PanelChoice::readModel(m_commandLine, &modelName);
    if (result == ExitCode::Done && !PictureOptions::read(m_commandLine, &m_encoding))
        result = ExitCode::BadInput;
    if (result == ExitCode::Done)
        result = PanelChoice::settle(m_commandLine, m_stopSignals, &modelName);
    if (result != ExitCode::Done)
        return result;

    const ModelInfo panel = modelCatalog.value(modelName);
    PanelExport exporter(m_format, modelName, panel);
    // Asked before a picture is read, so that a format unfit for this panel leaves no file or
    // folder behind.
    const QString refusal = exporter.refusal();
    if (!refusal.isEmpty())
        return Output::fail(ExitCode::BadInput, refusal);
    exporter.setCommand(commandText());

    const QStringList pictures = m_commandLine.arguments();
    const QString givenName = m_commandLine.value(QStringLiteral("name"));
    int exported = 0;
    for (int i = 0; i < pictures.size(); ++i) {
        // Looked at between pictures, so one already begun is finished first. Files written so far
        // stay, and the count leaves out pictures that failed.
        if (isInterrupted())
            return Output::fail(ExitCode::Interrupted, QStringLiteral("interrupted: %1 of %2 pictures exported")
                                                               .arg(exported)
                                                               .arg(pictures.size()));
        const StoredPicture picture = m_pictures.read(pictures.at(i));
        if (picture.isNull()) {
            Output::error(m_pictures.errorString());
            continue;
        }
        // Made only once there is something to put in it.
        if (!m_folder.isEmpty() && !QDir().mkpath(m_folder))
            return Output::fail(ExitCode::BadInput, QStringLiteral("cannot make the folder %1").arg(m_folder));
        // Standard output has no name: the picture's is taken.
        const QString named = m_files.at(i) == QLatin1String("-") ? pictures.at(i) : m_files.at(i);
        // The base name loses only its last extension: build/logo.v2.h hands "logo.v2" to
        // identifierFrom(). With output to "-", photos/cat.png hands over "cat". The name has to
        // be set before contents() is called for this picture.
        exporter.setName(givenName.isEmpty() ? PanelExport::identifierFrom(QFileInfo(named).completeBaseName())
                                             : givenName);
        if (writeWhole(m_files.at(i), exporter.contents(ImageEncoder::encode(picture, panel, m_encoding))))
            ++exported;
    }
    if (exported == pictures.size()) {
        // Standard output holds the bytes.
        if (m_files != QStringList {QStringLiteral("-")})
            tellDone({{QStringLiteral("model"), modelName},
                      {QStringLiteral("format"), PanelExport::formatName(m_format)},
                      {QStringLiteral("files"), QJsonArray::fromStringList(m_files)}});
        return ExitCode::Done;
    }
    // For a single picture the error already reported says it all.
    if (pictures.size() > 1)
        Output::error(QStringLiteral("%1 of %2 pictures exported").arg(exported).arg(pictures.size()));
    return ExitCode::BadInput;
}

int ExportCommand::readTargets()
{
    const QStringList pictures = m_commandLine.arguments();
    const QString target = m_commandLine.value(QStringLiteral("output"));
    const bool toStandardOutput = target == QLatin1String("-");
    if (toStandardOutput && pictures.size() > 1)
        return Output::fail(ExitCode::BadInput,
                            QStringLiteral("several pictures go into a folder, not to standard output"));
    // A trailing separator names a folder that need not exist yet, even for one picture: -o out/
    // puts logo.png's bytes into a file named logo in out, with the format's extension.
    const bool intoFolder = pictures.size() > 1 || QFileInfo(target).isDir() || target.endsWith(QLatin1Char('/'))
                            || target.endsWith(QDir::separator());
    // Has to come before readFolder(), which builds the file names from the extension of m_format.
    int result = readFormat(intoFolder, toStandardOutput);
    if (result != ExitCode::Done)
        return result;
    if (m_commandLine.isSet(QStringLiteral("name"))) {
        const QString name = m_commandLine.value(QStringLiteral("name"));
        if (pictures.size() > 1)
            return Output::fail(ExitCode::BadInput,
                                QStringLiteral("--name names the array of one picture; several pictures are "
                                               "named after their files"));
        if (!PanelExport::isIdentifier(name))
            return Output::fail(ExitCode::BadInput,
                                QStringLiteral("--name \"%1\" is not a C identifier (ASCII letters, digits and _, "
                                               "not starting with a digit, not a keyword)")
                                        .arg(name));
    }
    if (!intoFolder) {
        m_files = QStringList {target};
        return ExitCode::Done;
    }
    return readFolder(target);
}

// --format wins over the extension of the target: -o a.h --format bin writes plain bytes into a.h.
// A folder or standard output has no extension to go by, so there the option is required.
int ExportCommand::readFormat(bool intoFolder, bool toStandardOutput)
{
    const QString target = m_commandLine.value(QStringLiteral("output"));
    if (m_commandLine.isSet(QStringLiteral("format"))) {
        const QString name = m_commandLine.value(QStringLiteral("format"));
        if (!PanelExport::formatFromName(name, &m_format))
            return Output::fail(ExitCode::BadInput,
                                QStringLiteral("unknown format \"%1\" (%2)").arg(name, QLatin1String(Formats)));
    } else if (intoFolder || toStandardOutput) {
        return Output::fail(ExitCode::BadInput,
                            QStringLiteral("export %1 needs --format (%2)")
                                    .arg(toStandardOutput ? QStringLiteral("to standard output")
                                                          : QStringLiteral("into a folder"),
                                         QLatin1String(Formats)));
    } else if (!PanelExport::formatFromFileName(target, &m_format)) {
        return Output::fail(ExitCode::BadInput,
                            QStringLiteral("cannot tell the format from the name %1: end it in .bin, .h, .c, "
                                           ".pbm or .xbm, or give --format")
                                    .arg(target));
    }
    return ExitCode::Done;
}

int ExportCommand::readFolder(const QString &target)
{
    const QFileInfo targetInfo(target);
    // A missing folder is accepted here, since run() makes it when the first picture has been
    // read.
    if (targetInfo.exists() && !targetInfo.isDir())
        return Output::fail(ExitCode::BadInput,
                            QStringLiteral("%1 is not a folder: several pictures go into a folder, a file each")
                                    .arg(target));
    m_folder = target;
    // Told apart as a file system that ignores letter case would.
    QHash<QString, QString> pictureOf;
    for (const QString &picture : m_commandLine.arguments()) {
        if (picture == QLatin1String("-"))
            return Output::fail(ExitCode::BadInput,
                                QStringLiteral("standard input (-) has no name for a file in a folder: export it "
                                               "alone, into a file"));
        const QString name = QFileInfo(picture).completeBaseName() + QLatin1Char('.') + PanelExport::extension(m_format);
        // Logo.png and logo.jpg would share one file where letter case is ignored, so they are
        // refused everywhere. The same holds for a/logo.png with b/logo.png, and for one picture
        // given twice.
        const QString key = name.toLower();
        if (pictureOf.contains(key))
            return Output::fail(ExitCode::BadInput, QStringLiteral("%1 and %2 would both be written to %3")
                                                            .arg(pictureOf.value(key), picture, name));
        pictureOf.insert(key, picture);
        // Appended once per picture, in argument order, which keeps the index in run() valid for
        // both lists.
        m_files.append(QDir(target).filePath(name));
    }
    return ExitCode::Done;
}

bool ExportCommand::writeWhole(const QString &fileName, const QByteArray &contents)
{
    if (fileName == QLatin1String("-")) {
        // Opened on the existing stdout handle, which QFile does not close when it goes out of
        // scope. The flush brings a late write error out here, where it can still be reported;
        // bytes already sent cannot be taken back.
        QFile standardOutput;
        if (standardOutput.open(stdout, QIODevice::WriteOnly) && standardOutput.write(contents) == contents.size()
            && standardOutput.flush())
            return true;
        Output::error(QStringLiteral("cannot write to standard output: %1").arg(standardOutput.errorString()));
        return false;
    }
    // QSaveFile writes to a temporary file that replaces the target at commit(). If a step fails,
    // commit() is not reached or does not succeed, and an existing file keeps its old contents.
    QSaveFile file(fileName);
    if (file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size() && file.commit())
        return true;
    Output::error(QStringLiteral("cannot write %1: %2").arg(fileName, file.errorString()));
    return false;
}
