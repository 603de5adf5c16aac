// The commands for the screen: a picture, a colour, a blank screen, and the memory slots.

#include "commands.h"

#include "argumentcheck.h"
#include "commandline.h"
#include "imageencoder.h"
#include "tavikcommands.h"

#include <QtGlobal>

// Checks that need no kit come first; then the kit is opened, the slot is held against the memory
// of its panel and the picture is encoded for that panel. With --watch the picture goes on to
// watch(), otherwise it is uploaded as one step.
int Commands::show()
{
    int slot = 0;
    QString error;
    const bool storing = m_commandLine.isSet(QStringLiteral("slot"));
    const QString slotText = m_commandLine.value(QStringLiteral("slot"));
    if (storing && !ArgumentCheck::wholeNumber(QStringLiteral("slot"), slotText, &slot, &error))
        return fail(BadInput, error);
    if (!readEncoding())
        return BadInput;
    const QString file = m_commandLine.arguments().first();
    const bool watching = m_commandLine.isSet(QStringLiteral("watch"));
    if (watching && file == QLatin1String("-"))
        return fail(BadInput, QStringLiteral("--watch needs a picture file, not standard input"));
    // Read before the kit is opened, so that an unreadable picture ends the command with the board
    // untouched.
    const QImage image = watching ? m_pictures.readRegularFile(file) : m_pictures.read(file);
    if (image.isNull())
        return fail(BadInput, m_pictures.errorString());

    // show --watch catches interruptions itself.
    const DoneText done = [storing, slot](int steps, bool pictureSent) {
        // The picture and its store form one step, so a finished step means both are done;
        // pictureSent covers the case between, the picture gone out and its store not.
        if (steps > 0)
            return storing ? QStringLiteral("the picture was shown and stored in slot %1").arg(slot)
                           : QStringLiteral("the picture was shown");
        if (pictureSent)
            return QStringLiteral("the picture was shown but not stored in slot %1").arg(slot);
        return storing
                ? QStringLiteral("the picture was neither shown nor stored in slot %1").arg(slot)
                : QStringLiteral("the picture was not shown");
    };
    const int result = watching ? openPanelKit() : openUploadKit(done);
    if (result != Done)
        return result;
    const int slotCount = m_panel.memorySlots();
    // Whether the text is a number was settled above; the highest slot depends on the panel and
    // can be checked only now.
    if (storing && !ArgumentCheck::slotInRange(slotText, slot, slotCount, m_modelName, &error))
        return refuse(error);

    // Slot 3 goes out as 2. Without --slot the number is still 0, so slot - 1 must not be used
    // then.
    const QByteArray store
            = storing ? TavikCommands::storeScreen(slot - 1, slotCount) : QByteArray();
    if (watching)
        return watch(file, image, store);
    QByteArrayList step
            = {TavikCommands::imageUpload(), ImageEncoder::encode(image, m_panel, m_encoding)};
    // The store names a slot but no picture, so it has to come after the image data.
    if (storing)
        step << store;
    return upload(QStringLiteral("Uploading"), {step});
}

// The colour is checked before the kit is opened, so a wrong one sends nothing.
int Commands::fill()
{
    QString color;
    QString error;
    if (!ArgumentCheck::color(m_commandLine.arguments().first(), &color, &error))
        return fail(BadInput, error);
    const int result = openKit();
    if (result != Done)
        return result;
    return sendAndFinish({TavikCommands::fillScreen(color)});
}

int Commands::clear()
{
    const int result = openKit();
    if (result != Done)
        return result;
    return sendAndFinish({TavikCommands::clearScreen()});
}

// Serves two commands that differ only in the last call: "store" stores the screen, any other name
// recalls a slot.
int Commands::storeOrRecall()
{
    int slot = 0;
    QString error;
    const QString slotText = m_commandLine.arguments().first();
    if (!ArgumentCheck::wholeNumber(QStringLiteral("slot"), slotText, &slot, &error))
        return fail(BadInput, error);

    // The panel is needed even though no picture is sent, because it gives the number of slots.
    const int result = openPanelKit();
    if (result != Done)
        return result;
    const int slotCount = m_panel.memorySlots();
    if (!ArgumentCheck::slotInRange(slotText, slot, slotCount, m_modelName, &error))
        return refuse(error);
    // Slots count from 1 here as in the window, from 0 on the wire.
    if (m_commandLine.command() == QLatin1String("store"))
        return sendAndFinish({TavikCommands::storeScreen(slot - 1, slotCount)});
    return sendAndFinish({TavikCommands::recallScreen(slot - 1, slotCount)});
}
