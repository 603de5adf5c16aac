#ifndef TESTPICTURES_H
#define TESTPICTURES_H

#include <QString>
#include <QStringList>

// Picture files of the kinds that take different ways through reading and
// encoding, written into a folder: a translucent PNG, a 1-bit PNG, an indexed
// PNG in portrait, a JPEG photo, and a plain picture of the panel's size.
namespace TestPictures {

// Writes them into the folder; returns their file names, empty on failure.
QStringList write(const QString &folder);

} // namespace TestPictures

#endif // TESTPICTURES_H
