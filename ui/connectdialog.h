#ifndef CONNECTDIALOG_H
#define CONNECTDIALOG_H

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

namespace Ui {
class ConnectDialog;
}

// Lets the user pick one of the attached dev kits; the list follows kits being
// plugged in and pulled out, once a second.
class ConnectDialog : public QDialog
{
    Q_OBJECT

public:
    // What the list shows of one kit.
    struct Devkit
    {
        QString portName;
        QString serialNumber;
        QString systemLocation;
    };
    using DevkitSource = std::function<QList<Devkit>()>;

    explicit ConnectDialog(QWidget *parent = nullptr);
    ~ConnectDialog() override;

    // The system location of the chosen kit's port, or empty with no choice.
    QString selectedPort() const;

    // Where dialogs learn about attached kits; an empty source restores the
    // system's own discovery. Lets the dialog be driven without hardware.
    static void setDevkitSource(const DevkitSource &source);

    // A port the user named on the command line, such as the link to a
    // simulated kit: listed after the kits, by its path as given, for as long
    // as the path exists, and handed out resolved against the current folder.
    static void setGivenPort(const QString &port);

protected:
    void timerEvent(QTimerEvent *event) override;

private slots:
    void on_buttonBox_accepted();

private:
    Ui::ConnectDialog *ui;
    int m_timerId = 0;
};

#endif // CONNECTDIALOG_H
