/*
 * Encodes a picture for a panel, decodes the result again and writes what comes out as a picture
 * file, so the effects of the encoding can be seen. A run makes either that one picture or a sheet
 * with a tile for each dithering method. Input is read first, and this also fills the format and
 * encoding members that the later steps use.
 */
#include "previewcommand.h"

#include "commandline.h"
#include "comparisonsheet.h"
#include "exitcode.h"
#include "imageencoder.h"
#include "panelchoice.h"
#include "panelstream.h"
#include "pictureoptions.h"

#include <QFile>
#include <QFileInfo>
#include <QImageWriter>

PreviewCommand::PreviewCommand(const CommandLine &commandLine, StopSignals &stopSignals, Sheet sheet)
    : Command(commandLine, stopSignals)
    , m_sheet(sheet)
{
}

int PreviewCommand::run()
{
    // Checked first, so a mistyped view is told before the picture is read or a kit is opened.
    const QString viewText = m_commandLine.value(QStringLiteral("view"));
    if (m_commandLine.isSet(QStringLiteral("view")) && viewText != QLatin1String("portrait")
        && viewText != QLatin1String("landscape"))
        return Output::fail(ExitCode::BadInput,
                            QStringLiteral("view \"%1\" is neither portrait nor landscape").arg(viewText));
    StoredPicture picture;
    QString modelName;
    const int result = readInput(&picture, &modelName);
    if (result != ExitCode::Done)
        return result;
    const QImage sheet = m_sheet == Sheet::Comparison ? comparison(picture, modelName)
                                                       : preview(picture, modelCatalog.value(modelName));
    const int written = writePicture(sheet);
    const QString target = m_commandLine.value(QStringLiteral("output"));
    // Standard output holds the picture.
    if (written == ExitCode::Done && target != QLatin1String("-"))
        tellDone({{QStringLiteral("model"), modelName}, {QStringLiteral("output"), target}});
    return written;
}

int PreviewCommand::readInput(StoredPicture *picture, QString *modelName)
{
    if (!readOutputFormat())
        return ExitCode::BadInput;
    int result = PanelChoice::readModel(m_commandLine, modelName);
    if (result != ExitCode::Done)
        return result;
    if (!PictureOptions::read(m_commandLine, &m_encoding))
        return ExitCode::BadInput;
    *picture = m_pictures.read(m_commandLine.arguments().first());
    if (picture->isNull())
        return Output::fail(ExitCode::BadInput, m_pictures.errorString());
    // Comes last because it may open a kit: a bad option or an unreadable picture is told before
    // that.
    return PanelChoice::settle(m_commandLine, m_stopSignals, modelName);
}

// Takes the format from the target's suffix in lower case: sheet.JPG asks for jpg, while "-" and a
// name without a suffix get png. For a suffix that Qt can't write, the error lists those it can.
bool PreviewCommand::readOutputFormat()
{
    const QString target = m_commandLine.value(QStringLiteral("output"));
    const QByteArray suffix = QFileInfo(target).suffix().toLower().toLatin1();
    m_outputFormat = "png";
    if (target == QLatin1String("-") || suffix.isEmpty())
        return true;
    const QList<QByteArray> formats = QImageWriter::supportedImageFormats();
    if (formats.contains(suffix)) {
        m_outputFormat = suffix;
        return true;
    }
    QStringList names;
    for (const QByteArray &format : formats)
        names << QString::fromLatin1(format);
    Output::error(QStringLiteral("cannot write %1: \"%2\" is not a picture format that can be written (%3)")
                          .arg(target, QString::fromLatin1(suffix), names.join(QStringLiteral(", "))));
    return false;
}

int PreviewCommand::writePicture(const QImage &image) const
{
    // Checked before the writer opens its target, so that an interrupted run leaves an existing
    // file untouched.
    if (isInterrupted())
        return Output::fail(ExitCode::Interrupted, QStringLiteral("interrupted: nothing was written"));
    const QString target = m_commandLine.value(QStringLiteral("output"));
    QImageWriter writer;
    // Set explicitly, as standard output and a name without a suffix give the writer nothing to
    // tell the format from.
    writer.setFormat(m_outputFormat);
    QFile standardOutput;
    if (target == QLatin1String("-")) {
        standardOutput.open(stdout, QIODevice::WriteOnly);
        writer.setDevice(&standardOutput);
    } else {
        writer.setFileName(target);
    }
    if (!writer.write(image))
        return Output::fail(ExitCode::BadInput, QStringLiteral("cannot write %1: %2").arg(target, writer.errorString()));
    return ExitCode::Done;
}

QImage PreviewCommand::preview(const StoredPicture &picture, const ModelInfo &panel) const
{
    const QImage seen = asSeen(picture, panel, m_encoding);
    if (!m_commandLine.isSet(QStringLiteral("view")))
        return seen;
    // run() let only two values through, so what isn't portrait is landscape.
    const auto view = m_commandLine.value(QStringLiteral("view")) == QLatin1String("portrait")
            ? PanelStream::View::Portrait
            : PanelStream::View::Landscape;
    return PanelStream::inView(seen, panel, view);
}

// Encodes and decodes the picture once for each dithering method and labels the tile with the
// method's name. Each pass starts from a copy of m_encoding and replaces just the dithering, so
// the tiles differ in nothing else and --dither has no effect on the sheet.
QImage PreviewCommand::comparison(const StoredPicture &picture, const QString &modelName) const
{
    const ModelInfo panel = modelCatalog.value(modelName);
    QList<QPair<QString, QImage>> tiles;
    for (EncodeOptions::Dither dither : EncodeOptions::allDithers()) {
        EncodeOptions options = m_encoding;
        options.dither = dither;
        tiles.append({EncodeOptions::ditherName(dither), asSeen(picture, panel, options)});
    }
    const QString title = QStringLiteral("%1, %2 x %3, %4")
                                  .arg(modelName)
                                  .arg(panel.width)
                                  .arg(panel.height)
                                  .arg(panel.isRGB ? QStringLiteral("colour") : QStringLiteral("monochrome"));
    return ComparisonSheet::compose(title, tiles);
}

// Reads from the inside out: encode for the panel, decode that data to an image, then bring it
// into the position seen on the kit. The same panel must go into all three steps.
QImage PreviewCommand::asSeen(const StoredPicture &picture, const ModelInfo &panel, const EncodeOptions &options)
{
    return PanelStream::asSeen(PanelStream::decode(ImageEncoder::encode(picture, panel, options), panel), panel);
}
