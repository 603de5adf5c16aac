/*
 * Connects the form's widgets to one board session that lives as long as the window. User actions
 * go out as calls on the session; answers come back through its valueReceived signal to
 * handleValue, which decodes them and fills the widgets. Controls are enabled once a port opens
 * and disabled in handleDisconnected, so both places must cover the same widgets. The restore
 * button is the exception: it waits until the board has reported its model.
 */
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "boardanswers.h"
#include "connectdialog.h"
#include "portaccess.h"
#include "tavikcommands.h"
#include "tavikprotocol.h"

#include <QDebug>
#include <QDesktopServices>
#include <climits>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

namespace {

// Without a slash at the end, since the support page's path is appended with its own.
const char MakerSite[] = "https://www.orvapelta.com";

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
{
    // Creates the widgets, so it comes before every use of them. It also connects the
    // on_object_signal slots by name: renaming a widget or such a slot breaks the link without a
    // compile error.
    ui->setupUi(this);
    m_session = new TavikProtocol(this);

    connect(ui->btnLEDOff, &QPushButton::clicked, m_session, &TavikProtocol::turnLEDOff);
    connect(ui->btnClearScreen, &QPushButton::clicked, m_session, &TavikProtocol::clearScreen);
    connect(m_session, &TavikProtocol::valueReceived, this, &MainWindow::handleValue);
    connect(m_session, &TavikProtocol::disconnected, this, &MainWindow::handleDisconnected);

    // Changing the panel model is not offered to users.
    ui->cmbModel->hide();
    ui->btnChangeModel->hide();
}

MainWindow::~MainWindow()
{
    // The session may still hand on answers while it closes; the form is gone by then.
    m_session->disconnect(this);
    delete ui;
    // Deleting a QObject takes it off its parent's list of children, so the base class does not
    // delete it a second time.
    delete m_session;
}

// A slider at 125 gives 12.5 mA.
double MainWindow::sliderCurrent() const
{
    // The slider holds tenths of a milliampere.
    return ui->sldLEDCurrent->value() / 10.0;
}

void MainWindow::on_btnConnect_clicked()
{
    // Closed before the dialog opens, so cancelling the dialog leaves the window without a
    // connection.
    m_session->closePort();

    auto *dialog = new ConnectDialog(this);
    if (dialog->exec() == QDialog::Accepted)
        connectToPort(dialog->selectedPort());
    // The window is its parent and would otherwise keep each used dialog, with its timer running,
    // until the window itself goes.
    delete dialog;
}

bool MainWindow::connectToPort(const QString &port, bool reportFailure)
{
    qDebug() << "Attempting to connect..." << port;
    if (!m_session->openPort(port)) {
        if (reportFailure)
            reportOpenFailure();
        return false;
    }
    qDebug() << "Connection successful";
    ui->btnDisconnect->setEnabled(true);
    ui->mainControls->setEnabled(true);
    ui->btnChangeModel->setEnabled(true);
    return true;
}

void MainWindow::reportOpenFailure()
{
    QMessageBox box(QMessageBox::Critical, tr("Failed to open port"),
                    tr("Port could not be opened, please make sure you have the correct system "
                       "permissions to access it, and no other program is using it."),
                    QMessageBox::Ok, this);
    // The system's own reason, and how to get access when that is what failed.
    QString reason = m_session->errorString();
    const QString hint = PortAccess::accessHint(m_session->openError(), m_session->errorString());
    // The hint goes on a line of its own below the reason; with no hint the reason stands alone.
    if (!hint.isEmpty())
        reason += QLatin1Char('\n') + hint;
    box.setInformativeText(reason);
    box.exec();
}

void MainWindow::on_btnDisconnect_clicked()
{
    // The widgets are not touched here: they change in handleDisconnected, when the session emits
    // its signal.
    m_session->closePort();
}

void MainWindow::on_dropArea_imageDropped(QPixmap pixmap)
{
    const QImage image = pixmap.toImage();
    // The session gets the address of a local image, valid only until this slot returns.
    m_session->sendImage(&image);
    // The drop area is the timer's context object, so the call is dropped if the area is destroyed
    // first.
    QTimer::singleShot(500, ui->dropArea, &DropArea::clear);
}

void MainWindow::on_btnRecall_clicked()
{
    ui->dropArea->clear();
    // Slots count from 1 in the window and from 0 in the session: 1 is sent as 0, 25 as 24.
    m_session->recallScreen(ui->spnSlot->value() - 1);
}

void MainWindow::on_btnStore_clicked()
{
    m_session->storeScreen(ui->spnSlot->value() - 1);
}

void MainWindow::on_btnRestore_clicked()
{
    QMessageBox box(QMessageBox::Information, tr("Restore Factory Images"),
                    tr("<p>Restoring the factory images will erase all user settings on the "
                       "board. After the process is complete, the board will reset and the "
                       "connection will be lost.</p>")
                            + tr("<p>Are you sure you want to continue?</p>"),
                    QMessageBox::NoButton, this);
    QPushButton *cancel = box.addButton(tr("Cancel"), QMessageBox::ActionRole);
    QPushButton *erase = box.addButton(tr("Yes, erase all data"), QMessageBox::ActionRole);
    box.setDefaultButton(cancel);
    box.exec();
    // Erasing needs a click on this very button; Cancel is the default, so pressing Enter on
    // opening erases nothing.
    if (box.clickedButton() == erase)
        m_session->factoryReset();
}

void MainWindow::on_btnSetDefCurrent_clicked()
{
    m_session->setDefaultCurrent(sliderCurrent());
}

void MainWindow::on_sldLEDCurrent_valueChanged(int value)
{
    ui->lcdLEDCurrent->display(value / 10.0);
    // Runs on every change of value, also when handleValue moves the slider to a reported current.
    m_session->setLEDCurrent(value / 10.0);
}

void MainWindow::on_btnLEDOn_clicked()
{
    // The level goes first, so that the switch-on follows with the slider's current already handed
    // over.
    m_session->setLEDCurrent(sliderCurrent());
    m_session->turnLEDOn();
}

void MainWindow::on_btnSetSlideSettings_clicked()
{
    m_session->setSlideCount(ui->spnCount->value());
    // The board counts the delay in ticks of 20 ms.
    m_session->setDefaultDelay(TavikCommands::delayTicks(ui->spnDelay->value()));
}

void MainWindow::on_btnFillScreen_clicked()
{
    // The visible text itself is the argument, so rewording or translating an entry changes what
    // the session receives.
    m_session->fillScreen(ui->cbColor->currentText());
}

void MainWindow::on_action_About_triggered()
{
    const QString site = QLatin1String(MakerSite);
    // Each arg() applies to its own string before the pieces are joined, so the two %1 markers do
    // not mix.
    QMessageBox::about(
            this, tr("About"),
            tr("<h2>Orva Pelta Control Program</h2>")
                    + tr("<p>Version: %1</p>").arg(QCoreApplication::applicationVersion())
                    + tr("<p>Copyright &copy; Orva. All rights reserved.</p>"
                         "<p>The program is provided as is, without warranty of any kind.</p>")
                    + QStringLiteral("<a href=\"%1\">%1</a>").arg(site));
}

void MainWindow::on_action_Support_triggered()
{
    QDesktopServices::openUrl(QUrl(QLatin1String(MakerSite) + QLatin1String("/front-light")));
}

void MainWindow::on_btnChangeModel_clicked()
{
    m_session->setModel(ui->cmbModel->currentText());
}

void MainWindow::handleValue(const QByteArray &var, const QByteArray &val)
{
    using Kind = BoardAnswers::Answer::Kind;
    const BoardAnswers::Answer answer = BoardAnswers::decode(var, val);
    switch (answer.kind) {
    case Kind::Version:
        ui->lblVersion->setText(answer.text);
        break;
    case Kind::Model:
        ui->lblModel->setText(answer.text);
        // Size and colour come from the session, not from the answer, so the session must know the
        // model before it emits this value.
        ui->lblLCDInfo->setText(QStringLiteral("%1x%2 %3")
                                        .arg(m_session->width())
                                        .arg(m_session->height())
                                        .arg(m_session->isRGB() ? QStringLiteral("RGB")
                                                                : QStringLiteral("Monochrome")));
        ui->spnSlot->setMaximum(25);
        // One more than the highest slot number: 25 + 1 = 26.
        ui->spnCount->setMaximum(ui->spnSlot->maximum() + 1);
        ui->btnRestore->setEnabled(m_session->isResetable());
        break;
    case Kind::SlideCount:
        ui->spnCount->setValue(answer.slides);
        break;
    case Kind::Delay:
        // In seconds, the unit in which the box is read back for delayTicks.
        ui->spnDelay->setValue(answer.delaySeconds);
        break;
    case Kind::Current:
        // Tenths of a milliampere; the slider holds the value within its range.
        ui->sldLEDCurrent->setValue(int(qBound(qint64(INT_MIN), answer.currentTenths, qint64(INT_MAX))));
        // Set after the slider, whose change also writes this display. If the slider ended at 200,
        // a reported 250 would leave it at 20.0 while the display reads 25.0.
        ui->lcdLEDCurrent->display(double(answer.currentTenths) / 10.0);
        break;
    case Kind::Other:
        break;
    }
}

void MainWindow::handleDisconnected()
{
    ui->btnDisconnect->setEnabled(false);
    ui->mainControls->setEnabled(false);
    // Disabled apart from the main controls because the next board's model decides anew whether it
    // can be reset.
    ui->btnRestore->setEnabled(false);
    ui->lblVersion->setText(QStringLiteral("-"));
    ui->lblModel->setText(QStringLiteral("-"));
    ui->lblLCDInfo->setText(QStringLiteral("-"));
    ui->btnChangeModel->setEnabled(false);
}
