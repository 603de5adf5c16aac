#ifndef STREAMCOMMAND_H
#define STREAMCOMMAND_H

#include "command.h"
#include "encodeoptions.h"

#include <QString>

class FrameReader;
class FrameUploader;
class KitAccess;

// stream: pictures shown as they come, from a pipe, a file or a folder; when
// the kit falls behind, older ones are dropped and the newest one shown.
class StreamCommand : public Command
{
public:
    using Command::Command;
    int run() override;

protected:
    bool endsInterrupted() const override { return true; }

private:
    // How the frames went, once the reading and the uploads are over.
    struct Outcome
    {
        int read = 0;
        int broken = 0;
        bool stopped = false; // interrupted
        bool failed = false;  // the kit was lost, or stopped taking bytes
        QString readError;    // the source could not be read to its end
    };

    // Reads frames and offers them to the uploader until the source ends or
    // an interruption comes, and every frame offered has left.
    Outcome play(FrameReader *reader, FrameUploader *uploader, double framesPerSecond) const;
    // The last words: the frames read, shown, dropped and broken, and the rate.
    void report(const FrameUploader &uploader, const Outcome &outcome) const;

    EncodeOptions m_encoding;
};

#endif // STREAMCOMMAND_H
