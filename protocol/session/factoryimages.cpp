#include "factoryimages.h"

#include <QDir>
#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside of any namespace.
static void initPeltaResources()
{
    Q_INIT_RESOURCE(lcd_images);
    Q_INIT_RESOURCE(icon);
}

namespace FactoryImages {

void registerResources()
{
    static const bool registered = [] {
        initPeltaResources();
        return true;
    }();
    Q_UNUSED(registered);
}

QString folderFor(int width, int height, bool isRGB)
{
    registerResources();
    const QString pattern = QStringLiteral(":/lcd_images/%1_%2x%3");
    const QString kind = isRGB ? QStringLiteral("rgb") : QStringLiteral("bw");
    QString folder = pattern.arg(kind).arg(width).arg(height);
    if (QDir(folder).exists())
        return folder;
    folder = pattern.arg(kind).arg(height).arg(width);
    if (QDir(folder).exists())
        return folder;
    return QString();
}

QStringList pictureNames(const QString &folder)
{
    registerResources();
    if (folder.isEmpty())
        return {};
    return QDir(folder).entryList();
}

} // namespace FactoryImages

namespace {

// rcc's own registration lives in objects that a linker leaves out of a
// static library when nothing refers to them. This object is always linked
// with the session, so the collections are there before main() runs, as the
// window's icon needs them from its first line on.
struct RegisterAtStart
{
    RegisterAtStart() { FactoryImages::registerResources(); }
};
const RegisterAtStart registerAtStart;

} // namespace
