#ifndef DROPAREA_H
#define DROPAREA_H

#include <QLabel>
#include <QPixmap>
#include <QSize>

// The target onto which pictures are dropped: shows the picture and hands it
// on, or says in its own text why a drop could not be used.
class DropArea : public QLabel
{
    Q_OBJECT

public:
    explicit DropArea(QWidget *parent = nullptr);

    // A shown picture is cropped to the area and never asks for room: the
    // window's layout stays as it is without one.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void clear();

signals:
    void imageDropped(QPixmap pixmap);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    static QString idleText();
    QSize hint(bool minimum) const;
    void showPicture(const QPixmap &pixmap);
    bool showsPicture() const;

    QSize m_textSizeHint;
    QSize m_textMinimumSizeHint;
    mutable QSize m_idleSizeHint;
    mutable QSize m_idleMinimumSizeHint;
};

#endif // DROPAREA_H
