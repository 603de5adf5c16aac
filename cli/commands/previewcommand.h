#ifndef PREVIEWCOMMAND_H
#define PREVIEWCOMMAND_H

#include "command.h"
#include "encodeoptions.h"
#include "picturesource.h"

#include <QByteArray>
#include <QImage>

struct ModelInfo;

// preview and compare: a picture as the panel will show it, written as a
// picture file; compare shows it with each dithering method side by side.
// No kit needed.
class PreviewCommand : public Command
{
public:
    enum class Sheet { Preview, Comparison };

    PreviewCommand(const CommandLine &commandLine, StopSignals &stopSignals, Sheet sheet);
    int run() override;

protected:
    bool endsInterrupted() const override { return true; }

private:
    // The format to write, the picture options, the picture and the panel's
    // model, in that order; an exit code, a failure reported.
    int readInput(StoredPicture *picture, QString *modelName);
    // The format that --output names, before any other work; false,
    // reported, when Qt cannot write it.
    bool readOutputFormat();
    int writePicture(const QImage &image) const;
    QImage preview(const StoredPicture &picture, const ModelInfo &panel) const;
    QImage comparison(const StoredPicture &picture, const QString &modelName) const;
    // The picture as the panel shows it, as a person looking at the kit sees it.
    static QImage asSeen(const StoredPicture &picture, const ModelInfo &panel, const EncodeOptions &options);

    Sheet m_sheet;
    EncodeOptions m_encoding;
    PictureSource m_pictures;
    QByteArray m_outputFormat;
};

#endif // PREVIEWCOMMAND_H
