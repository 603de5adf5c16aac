/*
 * Builds the whole restore as a list of steps and sends nothing itself; the caller hands the steps
 * to the link. One counter numbers the slots during the loop and serves as the slide count after
 * it.
 */
#include "restoresequence.h"

#include "factoryimages.h"
#include "imageencoder.h"
#include "picturereader.h"
#include "tavikcommands.h"

#include <QDir>
#include <QImage>

namespace RestoreSequence {

QVector<UploadStep> steps(const QString &folder, const ModelInfo &panel, int maxSlots)
{
    if (folder.isEmpty())
        return {};

    QVector<UploadStep> result;
    const QDir dir(folder);
    int slot = 0;
    for (const QString &name : FactoryImages::pictureNames(folder)) {
        PictureReader reader;
        const QImage image = reader.read(dir.absoluteFilePath(name));
        result << UploadStep::picture(ImageEncoder::encode(image, panel),
                                      {TavikCommands::storeScreen(slot, maxSlots)},
                                      {TavikCommands::clearScreen()});
        ++slot;
    }
    // Three pictures fill slots 0 to 2 and leave slot at 3, the count to set. The reset follows
    // the settings.
    result << UploadStep::commands({TavikCommands::setSlideCount(slot, maxSlots),
                                    TavikCommands::setDefaultDelay(DefaultDelayTicks),
                                    TavikCommands::setDefaultCurrent(DefaultCurrentMilliamps),
                                    TavikCommands::resetBoard()});
    return result;
}

} // namespace RestoreSequence
