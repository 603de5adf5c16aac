#ifndef SHOWCOMMAND_H
#define SHOWCOMMAND_H

#include "command.h"
#include "encodeoptions.h"
#include "picturesource.h"

#include <QByteArrayList>

class KitAccess;

// show: a picture on the screen and, with --slot, in a memory slot; with
// --watch, uploaded again at every change of its file until interrupted.
class ShowCommand : public Command
{
public:
    using Command::Command;
    int run() override;

protected:
    bool endsInterrupted() const override { return true; }

private:
    // Uploads the picture again at every change of the file, until interrupted.
    int watch(KitAccess *kit, const StoredPicture &first, const QByteArrayList &followUp);

    EncodeOptions m_encoding;
    PictureSource m_pictures;
};

#endif // SHOWCOMMAND_H
