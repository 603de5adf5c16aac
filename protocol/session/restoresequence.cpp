#include "restoresequence.h"

#include "factoryimages.h"
#include "imageencoder.h"
#include "picturereader.h"
#include "tavikcommands.h"

#include <QDir>
#include <QImage>

namespace RestoreSequence {

QByteArrayList writes(const QString &folder, const ModelInfo &panel, int maxSlots)
{
    if (folder.isEmpty())
        return {};

    QByteArrayList result;
    const QDir dir(folder);
    int slot = 0;
    for (const QString &name : FactoryImages::pictureNames(folder)) {
        PictureReader reader;
        const QImage image = reader.read(dir.absoluteFilePath(name));
        result << TavikCommands::clearScreen();
        result << TavikCommands::pictureUpload(ImageEncoder::encode(image, panel));
        result << TavikCommands::storeScreen(slot, maxSlots);
        ++slot;
    }
    result << TavikCommands::setSlideCount(slot, maxSlots);
    result << TavikCommands::setDefaultDelay(DefaultDelayTicks);
    result << TavikCommands::setDefaultCurrent(DefaultCurrentMilliamps);
    result << TavikCommands::resetBoard();
    return result;
}

qint64 totalBytes(const QByteArrayList &writes)
{
    qint64 total = 0;
    for (const QByteArray &bytes : writes)
        total += bytes.size();
    return total;
}

} // namespace RestoreSequence
