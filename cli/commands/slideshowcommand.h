#ifndef SLIDESHOWCOMMAND_H
#define SLIDESHOWCOMMAND_H

#include "command.h"
#include "delayoption.h"
#include "encodeoptions.h"
#include "picturesource.h"
#include "uploadrun.h"

class KitAccess;
class UploadStep;

// slideshow: pictures into the memory slots 1, 2, ... in the order given,
// the slide count set to their number and, with --delay, the default delay;
// with --start the board restarted so that it plays at once.
class SlideshowCommand : public Command
{
public:
    using Command::Command;
    int run() override;

protected:
    bool endsInterrupted() const override { return true; }

private:
    // A step for each picture and its slot, then one for the settings.
    QVector<UploadStep> steps(const KitAccess &kit, bool start) const;
    // Sends the steps, each picture read and encoded as its turn comes.
    int send(KitAccess *kit, UploadRun *run, QVector<UploadStep> steps);
    // What an interrupted slideshow left done.
    UploadRun::DoneText doneText(bool start) const;
    // Its last words once it is done.
    int stored(int result, bool start) const;

    DelayOption m_delay;
    EncodeOptions m_encoding;
    PictureSource m_pictures;
};

#endif // SLIDESHOWCOMMAND_H
