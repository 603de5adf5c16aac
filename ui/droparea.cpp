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

QString DropArea::idleText()
{
    return tr("<Drop Images Here>");
}

void DropArea::clear()
{
    setText(idleText());
    setBackgroundRole(QPalette::Dark);
}

QSize DropArea::sizeHint() const
{
    return hint(false);
}

QSize DropArea::minimumSizeHint() const
{
    return hint(true);
}

// While idle the hints are noted; a picture then shows with them.
QSize DropArea::hint(bool minimum) const
{
    QSize &idleHint = minimum ? m_idleMinimumSizeHint : m_idleSizeHint;
    if (showsPicture()) {
        if (idleHint.isValid())
            return idleHint;
        return minimum ? m_textMinimumSizeHint : m_textSizeHint;
    }
    const QSize labelHint = minimum ? QLabel::minimumSizeHint() : QLabel::sizeHint();
    if (text() == idleText())
        idleHint = labelHint;
    return labelHint;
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
    QPixmap pixmap;
    QString refusal = tr("Invalid image file");
    if (mimeData->hasImage()) {
        pixmap = qvariant_cast<QPixmap>(mimeData->imageData());
    } else if (mimeData->hasUrls() && !mimeData->urls().isEmpty()) {
        const QString path = mimeData->urls().constFirst().toLocalFile();
        PictureReader reader;
        if (!path.isEmpty()) {
            // The file's content decides whether it is a picture, not its
            // name; a photo's orientation tag is applied.
            const QImage image = reader.read(path);
            if (!image.isNull())
                pixmap = QPixmap::fromImage(PictureReader::asDisplayed(image));
        }
        if (reader.error() == PictureReader::TooLarge) {
            refusal = tr("Invalid image file: the picture is too large, %1").arg(reader.sizeLimitText());
        }
    } else {
        refusal = tr("Cannot display data");
    }

    // A picture that cannot become a pixmap (Qt runs out of memory for it)
    // would reach the panel as a black screen: it is refused like a bad file.
    if (!pixmap.isNull()) {
        showPicture(pixmap);
        emit imageDropped(pixmap);
    } else {
        setText(refusal);
    }
    setBackgroundRole(QPalette::Dark);
    event->acceptProposedAction();
}
