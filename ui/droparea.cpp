#include "droparea.h"

#include <QDragEnterEvent>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>

DropArea::DropArea(QWidget *parent)
    : QLabel(parent)
{
    setAcceptDrops(true);
    clear();
}

void DropArea::clear()
{
    setText(tr("<Drop Images Here>"));
    setBackgroundRole(QPalette::Dark);
}

void DropArea::dragEnterEvent(QDragEnterEvent *event)
{
    setText(tr("<Drop Here>"));
    setBackgroundRole(QPalette::Highlight);
    // What the drag carries is only looked at when it is dropped.
    event->acceptProposedAction();
}

void DropArea::dragMoveEvent(QDragMoveEvent *event)
{
    event->acceptProposedAction();
}

void DropArea::dragLeaveEvent(QDragLeaveEvent *event)
{
    clear();
    event->accept();
}

void DropArea::dropEvent(QDropEvent *event)
{
    const QMimeData *mimeData = event->mimeData();

    if (mimeData->hasImage()) {
        const QPixmap pixmap = qvariant_cast<QPixmap>(mimeData->imageData());
        setPixmap(pixmap);
        emit imageDropped(pixmap);
    } else if (mimeData->hasUrls() && !mimeData->urls().isEmpty()) {
        const QString path = mimeData->urls().constFirst().toLocalFile();
        QImage image;
        if (!path.isEmpty()) {
            // The file's content decides whether it is a picture, not its name.
            QImageReader reader(path);
            reader.setDecideFormatFromContent(true);
            image = reader.read();
        }
        if (!image.isNull()) {
            const QPixmap pixmap = QPixmap::fromImage(image);
            setPixmap(pixmap);
            emit imageDropped(pixmap);
        } else {
            setText(tr("Invalid image file"));
        }
    } else {
        setText(tr("Cannot display data"));
    }

    setBackgroundRole(QPalette::Dark);
    event->acceptProposedAction();
}
