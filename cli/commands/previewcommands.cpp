// The commands that need no kit: a picture as the panel will show it, and the sheet of every dithering method.

#include "commands.h"

#include "argumentcheck.h"
#include "commandline.h"
#include "comparisonsheet.h"
#include "imageencoder.h"
#include "panelstream.h"

#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QtGlobal>

// Fills an empty model name from the kit when a port is given, else with the default. A name that
// is already set is kept and no kit is opened.
int Commands::previewModel(QString *modelName)
{
    if (modelName->isEmpty() && !givenPort().isEmpty()) {
        // The kit is needed just for its model, so it is finished again before the name is taken.
        int result = openPanelKit();
        if (result == Done)
            result = finish();
        if (result != Done)
            return result;
        *modelName = m_modelName;
    }
    if (modelName->isEmpty())
        *modelName = QLatin1String(DefaultModelName);
    return Done;
}

// Sends the picture through the encoder and decodes its output, so the result shows the dithering
// and the other options at work.
QImage Commands::asSeen(const QImage &image, const ModelInfo &panel, const EncodeOptions &options)
{
    return PanelStream::asSeen(PanelStream::decode(ImageEncoder::encode(image, panel, options), panel), panel);
}

// Sets m_outputFormat, which writePicture() relies on, so it has to run before that. The suffix is
// compared in lower case: out.BMP gives bmp, and no suffix gives png.
bool Commands::readOutputFormat()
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

int Commands::writePicture(const QImage &image)
{
    const QString target = m_commandLine.value(QStringLiteral("output"));
    QImageWriter writer;
    writer.setFormat(m_outputFormat);
    // Declared outside the branch that opens it, because the writer still uses the device in
    // write() below.
    QFile standardOutput;
    if (target == QLatin1String("-")) {
        standardOutput.open(stdout, QIODevice::WriteOnly);
        writer.setDevice(&standardOutput);
    } else {
        writer.setFileName(target);
    }
    // Both a target that can't be opened and a picture that can't be encoded end up here, as the
    // writer reports either through write().
    if (!writer.write(image))
        return fail(BadInput, QStringLiteral("cannot write %1: %2").arg(target, writer.errorString()));
    return Done;
}

// Without --model the name is left as it was; an empty one later makes previewModel() look for
// another source.
int Commands::readModelAndEncoding(QString *modelName)
{
    QString error;
    const QString modelText = m_commandLine.value(QStringLiteral("model"));
    if (m_commandLine.isSet(QStringLiteral("model")) && !ArgumentCheck::model(modelText, modelName, &error))
        return fail(BadInput, error);
    return readEncoding() ? int(Done) : int(BadInput);
}

// The input shared by preview() and compare(), with the quick checks of the command line first,
// then the picture, and last the model, which may take a kit. On Done the image isn't null and the
// model name is set.
int Commands::readPreview(QImage *image, QString *modelName)
{
    if (!readOutputFormat())
        return BadInput;
    const int result = readModelAndEncoding(modelName);
    if (result != Done)
        return result;
    *image = m_pictures.read(m_commandLine.arguments().first());
    if (image->isNull())
        return fail(BadInput, m_pictures.errorString());
    return previewModel(modelName);
}

// Checks --view before any other input, then makes the picture as seen and turns it only when a
// view was asked for.
int Commands::preview()
{
    const QString viewText = m_commandLine.value(QStringLiteral("view"));
    const bool turned = m_commandLine.isSet(QStringLiteral("view"));
    if (turned && viewText != QLatin1String("portrait") && viewText != QLatin1String("landscape"))
        return fail(BadInput, QStringLiteral("view \"%1\" is neither portrait nor landscape").arg(viewText));
    QImage image;
    QString modelName;
    const int result = readPreview(&image, &modelName);
    if (result != Done)
        return result;
    const ModelInfo panel = modelCatalog.value(modelName);
    QImage seen = asSeen(image, panel, m_encoding);
    if (turned) {
        const auto view = viewText == QLatin1String("portrait") ? PanelStream::View::Portrait
                                                                 : PanelStream::View::Landscape;
        seen = PanelStream::inView(seen, panel, view);
    }
    return writePicture(seen);
}

// Makes one tile for each dithering method and writes them as a single sheet under a title with
// the model's name, size and colour.
int Commands::compare()
{
    QImage image;
    QString modelName;
    const int result = readPreview(&image, &modelName);
    if (result != Done)
        return result;

    const ModelInfo panel = modelCatalog.value(modelName);
    QList<QPair<QString, QImage>> tiles;
    for (EncodeOptions::Dither dither : EncodeOptions::allDithers()) {
        // A fresh copy for each tile keeps m_encoding unchanged and lets the tiles differ in the
        // dithering alone.
        EncodeOptions options = m_encoding;
        options.dither = dither;
        tiles.append({EncodeOptions::ditherName(dither), asSeen(image, panel, options)});
    }
    const QString title = QStringLiteral("%1, %2 x %3, %4")
                                  .arg(modelName)
                                  .arg(panel.width)
                                  .arg(panel.height)
                                  .arg(panel.isRGB ? QStringLiteral("colour") : QStringLiteral("monochrome"));
    return writePicture(ComparisonSheet::compose(title, tiles));
}
