#ifndef FACTORYIMAGES_H
#define FACTORYIMAGES_H

#include <QString>
#include <QStringList>

// The factory image library and the window icon that the program carries in
// its resources, and where a panel finds its pictures.
namespace FactoryImages {

// Registers the resource collections compiled into the protocol library.
// Runs by itself before main() in every program that uses the library's
// session or this namespace; calling it again does nothing.
void registerResources();

// The built-in folder of factory pictures for a panel geometry, for example
// ":/lcd_images/bw_240x400", or empty when the panel has none. Folders are
// named in portrait; a landscape panel finds its folder with the sizes
// exchanged.
QString folderFor(int width, int height, bool isRGB);

// The files of a folder in restore order (by name, letter case ignored).
QStringList pictureNames(const QString &folder);

} // namespace FactoryImages

#endif // FACTORYIMAGES_H
