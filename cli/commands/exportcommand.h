#ifndef EXPORTCOMMAND_H
#define EXPORTCOMMAND_H

#include "command.h"
#include "encodeoptions.h"
#include "panelexport.h"
#include "picturesource.h"

#include <QStringList>

// export: the bytes that show sends the panel, as files for firmware and
// tests (bin, a C header, PBM or XBM). No kit needed.
class ExportCommand : public Command
{
public:
    using Command::Command;
    int run() override;

protected:
    bool endsInterrupted() const override { return true; }

private:
    // The format and the file of each picture, and the folder they go into
    // (empty for one file); an exit code, a failure reported.
    int readTargets();
    int readFormat(bool intoFolder, bool toStandardOutput);
    int readFolder(const QString &target);
    // Writes the whole file or nothing; false, reported, on failure.
    static bool writeWhole(const QString &fileName, const QByteArray &contents);

    PanelExport::Format m_format = PanelExport::Bin;
    QStringList m_files;
    QString m_folder;
    EncodeOptions m_encoding;
    PictureSource m_pictures;
};

#endif // EXPORTCOMMAND_H
