#ifndef PANELEXPORT_H
#define PANELEXPORT_H

#include "modelinfo.h"

#include <QByteArray>
#include <QString>

// The panel stream of one picture as a file for firmware and tests: as it
// stands (bin), as a C array with its size (c), or, for monochrome panels, as
// a standard black-and-white picture of the panel's pixels in the panel's own
// order (pbm, xbm).
class PanelExport
{
public:
    enum Format { Bin, C, Pbm, Xbm };

    // "bin", "c", "pbm" or "xbm", in any letter case.
    static bool formatFromName(const QString &name, Format *format);
    // Its name for formatFromName().
    static QString formatName(Format format);
    // By the file name's extension: .bin, .h or .c, .pbm, .xbm.
    static bool formatFromFileName(const QString &fileName, Format *format);
    // The extension of a file of the format, without the dot (c: "h").
    static QString extension(Format format);

    // A C identifier made from a file's base name: every character but ASCII
    // letters, digits and _ becomes _, and a leading digit or a C keyword
    // gets "image_" in front; "image" when nothing but _ is left.
    static QString identifierFrom(const QString &baseName);
    // Whether the text can name the array: a C identifier, not a keyword.
    static bool isIdentifier(const QString &name);

    PanelExport(Format format, const QString &modelName, const ModelInfo &panel);

    // What the C array or the XBM picture is called.
    void setName(const QString &name) { m_name = name; }
    // The command line that made the file, for the C header's comment.
    void setCommand(const QString &command) { m_command = command; }

    // Why the format cannot hold this panel's pixels; empty when it can.
    QString refusal() const;

    // The file for a stream of the panel's bytesPerImage() bytes.
    QByteArray contents(const QByteArray &stream) const;

private:
    QByteArray cHeader(const QByteArray &stream) const;
    QByteArray pbm(const QByteArray &stream) const;
    QByteArray xbm(const QByteArray &stream) const;
    // Which bit of the stream is which pixel, and what 1 means.
    QString layoutText() const;

    Format m_format;
    QString m_modelName;
    ModelInfo m_panel;
    QString m_name;
    QString m_command;
};

#endif // PANELEXPORT_H
