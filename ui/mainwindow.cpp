#include "mainwindow.h"

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(tr("Orva Pelta Dev Kit control program"));
    resize(780, 486);
}
