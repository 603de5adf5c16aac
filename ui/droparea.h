#ifndef DROPAREA_H
#define DROPAREA_H

#include <QLabel>
#include <QPixmap>

// The target onto which pictures are dropped: shows the picture and hands it
// on, or says in its own text why a drop could not be used.
class DropArea : public QLabel
{
    Q_OBJECT

public:
    explicit DropArea(QWidget *parent = nullptr);

public slots:
    void clear();

signals:
    void imageDropped(QPixmap pixmap);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

#endif // DROPAREA_H
