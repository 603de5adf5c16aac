#ifndef STOREDPICTURE_H
#define STOREDPICTURE_H

#include <QImage>
#include <QImageIOHandler>
#include <QMetaType>
#include <QSize>

// A picture as its file stores it, with the turn or mirror that its
// orientation tag asks for (a phone stores a portrait photo as landscape
// pixels and a tag). The encoder applies the tag in its own turn, so a
// tagged photo's pixels are moved once; upright() applies it now.
struct StoredPicture
{
    QImage image;
    QImageIOHandler::Transformations orientation = QImageIOHandler::TransformationNone;

    bool isNull() const { return image.isNull(); }
    // The size as the picture is seen, the tag applied.
    QSize uprightSize() const;
    // The picture as QImageReader gives it when it applies the tag itself,
    // with the same calls.
    QImage upright() const;
    // Whether its lines are as long as Qt makes them for its width and format.
    bool onQtLines() const;
};

Q_DECLARE_METATYPE(StoredPicture)

#endif // STOREDPICTURE_H
