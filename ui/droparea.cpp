#include "droparea.h"

#include "picturereader.h"

#include <QDragEnterEvent>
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

// While idle the hints are noted; a picture then shows with them.
QSize DropArea::sizeHint() const
{
    if (showsPicture())
        return m_idleSizeHint.isValid() ? m_idleSizeHint : m_textSizeHint;
    const QSize hint = QLabel::sizeHint();
    if (text() == tr("<Drop Images Here>"))
        m_idleSizeHint = hint;
    return hint;
}

QSize DropArea::minimumSizeHint() const
{
    if (showsPicture())
        return m_idleMinimumSizeHint.isValid() ? m_idleMinimumSizeHint : m_textMinimumSizeHint;
    const QSize hint = QLabel::minimumSizeHint();
    if (text() == tr("<Drop Images Here>"))
        m_idleMinimumSizeHint = hint;
    return hint;
}

bool DropArea::showsPicture() const
{
    return !pixmap(Qt::ReturnByValue).isNull();
}

void DropArea::showPicture(const QPixmap &pixmap)
{
    // Until the idle hints are known, those of the text shown until now stay.
    if (!showsPicture()) {
        m_textSizeHint = QLabel::sizeHint();
        m_textMinimumSizeHint = QLabel::minimumSizeHint();
    }
    setPixmap(pixmap);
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

    // A picture that cannot become a pixmap (Qt runs out of memory for it)
    // would reach the panel as a black screen: it is refused like a bad file.
    if (mimeData->hasImage()) {
        const QPixmap pixmap = qvariant_cast<QPixmap>(mimeData->imageData());
        if (!pixmap.isNull()) {
            showPicture(pixmap);
            emit imageDropped(pixmap);
        } else {
            setText(tr("Invalid image file"));
        }
    } else if (mimeData->hasUrls() && !mimeData->urls().isEmpty()) {
        const QString path = mimeData->urls().constFirst().toLocalFile();
        PictureReader reader;
        QPixmap pixmap;
        if (!path.isEmpty()) {
            // The file's content decides whether it is a picture, not its
            // name; a photo's orientation tag is applied.
            const QImage image = reader.read(path);
            if (!image.isNull())
                pixmap = QPixmap::fromImage(PictureReader::asDisplayed(image));
        }
        if (!pixmap.isNull()) {
            showPicture(pixmap);
            emit imageDropped(pixmap);
        } else if (reader.error() == PictureReader::TooLarge) {
            setText(tr("Invalid image file: the picture is too large, %1 x %2 pixels, at most %3 megapixels")
                            .arg(reader.refusedSize().width())
                            .arg(reader.refusedSize().height())
                            .arg(PictureReader::MaxPixels / 1000000));
        } else {
            setText(tr("Invalid image file"));
        }
    } else {
        setText(tr("Cannot display data"));
    }

    setBackgroundRole(QPalette::Dark);
    event->acceptProposedAction();
}
