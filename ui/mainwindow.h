#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include <QMainWindow>
#include <QPixmap>

namespace Ui {
class MainWindow;
}

class TavikProtocol;

// The controller's window: turns what the user does into board commands and
// what the board reports into labels, values and enabled controls.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Opens the kit on the given port and, on success, enables the controls.
    // A failure is shown in a message box when reportFailure is set.
    bool connectToPort(const QString &port, bool reportFailure = true);

private slots:
    void on_btnConnect_clicked();
    void on_btnDisconnect_clicked();
    void on_dropArea_imageDropped(QPixmap pixmap);
    void on_btnRecall_clicked();
    void on_btnStore_clicked();
    void on_btnRestore_clicked();
    void on_btnSetDefCurrent_clicked();
    void on_sldLEDCurrent_valueChanged(int value);
    void on_btnLEDOn_clicked();
    void on_btnSetSlideSettings_clicked();
    void on_btnFillScreen_clicked();
    void on_action_About_triggered();
    void on_action_Support_triggered();
    void on_btnChangeModel_clicked();

private:
    void handleValue(const QByteArray &var, const QByteArray &val);
    void handleDisconnected();
    void reportOpenFailure();
    double sliderCurrent() const;

    Ui::MainWindow *ui;
    TavikProtocol *m_session;
};

#endif // MAINWINDOW_H
