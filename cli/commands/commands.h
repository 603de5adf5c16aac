#ifndef COMMANDS_H
#define COMMANDS_H

#include "encodeoptions.h"
#include "kitconnection.h"
#include "modelinfo.h"
#include "output.h"
#include "panelexport.h"
#include "picturesource.h"

#include <QByteArrayList>
#include <QString>

#include <functional>
#include <memory>

class CommandLine;
class FrameUploader;
class StopSignals;
class Transfer;

// Carries out one peltactl command. Everything that can be checked without
// the kit is checked before the port is opened; what needs the panel is
// checked right after the board has named its model, and then nothing more
// is sent. Each command returns the process's exit code.
class Commands
{
public:
    enum ExitCode {
        Done = 0,
        BadInput = 1,      // usage, a bad argument or an unreadable picture
        NoKit = 2,         // no kit found, or the port cannot be opened
        NoAnswer = 3,      // the kit did not answer in time, or was lost too early
        Interrupted = 130, // Ctrl+C or SIGTERM during an upload, as a shell reports Ctrl+C
    };

    explicit Commands(const CommandLine &commandLine);
    ~Commands();

    // Carries out the command the command line names.
    int run();

    // The commands, one family to a source file; the command table calls them.
    int list();
    int models();
    int info();
    int model();
    int show();
    int fill();
    int clear();
    int storeOrRecall();
    int slides();
    int slideshow();
    int led();
    int restore();
    int reset();
    int preview();
    int compare();
    int exportPictures();
    int stream();
    int help();

private:
    // Reads the picture options; false, reported, when one is bad.
    bool readEncoding();
    // Reads --delay: the write that makes it the default, none without it.
    // False, reported, when it is bad.
    bool readDelay(QByteArrayList *writes);
    // The result of a command that stored the delay: a delay stored other
    // than given is said once the command is done.
    int settingsStored(int result) const;
    // The panel to preview for: the one named in *modelName, else the kit's
    // when a port is given, else the default. Done or the exit code, reported.
    int previewModel(QString *modelName);
    // The picture options, and the model named by --model if any; Done or
    // the exit code, reported.
    int readModelAndEncoding(QString *modelName);
    // What preview and compare start from: the format to write, the picture
    // options, the picture and the panel's model.
    int readPreview(QImage *image, QString *modelName);
    // export's format and the file of each picture, and the folder they go
    // into (empty for one file); Done or the exit code, reported.
    int exportTargets(PanelExport::Format *format, QStringList *files, QString *folder);
    // Writes the whole file or nothing; false, reported, on failure.
    static bool writeWhole(const QString &fileName, const QByteArray &contents);
    // The picture as the panel shows it, as a person looking at the kit sees it.
    static QImage asSeen(const QImage &image, const ModelInfo &panel, const EncodeOptions &options);
    // Reads the format that --output names, before any other work; false,
    // reported, when Qt cannot write it.
    bool readOutputFormat();
    int writePicture(const QImage &image);
    // stream's last words: the frames read, shown, dropped and broken, and the rate.
    void reportStream(const FrameUploader &uploader, int read, int broken) const;
    // show --watch: uploads the picture again at every change of the file,
    // until interrupted.
    int watch(const QString &file, const QImage &first, const QByteArray &followUp);

    // A port was named by --port or PELTA_PORT.
    QString givenPort() const;
    // Finds the kit's port and opens it; Done or the exit code, reported.
    int openKit();
    // Asks the board for its panel model; Done once it is one of the catalogue.
    int askPanel();
    // Both, as every command that depends on the panel begins.
    int openPanelKit();

    // Uploads: show, slideshow and restore send their steps with a Transfer
    // and tell what an interruption left done. `done` says it for a number of
    // whole steps, and whether the picture of the next one went whole (when
    // a second interruption cut that step short).
    using DoneText = std::function<QString(int steps, bool nextPictureSent)>;
    // openPanelKit() with interruptions caught from here on: one while the
    // board is asked for its panel ends the command at once.
    int openUploadKit(const DoneText &done);
    // Interrupted, or a first interruption already came.
    bool isInterrupted() const;
    // A transfer of the steps with a progress bar, ended by endUpload().
    int upload(const QString &label, const QList<QByteArrayList> &steps);
    // The wait for the last step to leave, the port closed, and the exit code
    // reported: an interruption's among them.
    int endUpload(Transfer *transfer);
    int interrupted(int steps);
    // What an interrupted slideshow of so many pictures left done, and its
    // last words once it is done.
    static DoneText slideshowDone(int count, bool delayGiven, bool start);
    int slideshowStored(int result, bool start) const;
    int stoppedAtOnce(const Transfer &transfer);
    // Short writes that need no progress bar, then the port closed.
    int sendAndFinish(const QByteArrayList &writes);
    // A progress bar goes to standard error when it is a terminal, unless --quiet.
    bool showProgress() const;
    // Lets every byte leave and closes the port.
    int finish();
    int noAnswer();
    int lostKit();
    static int fail(int code, const QString &message);
    // Bad input found once the port is open: closed before reporting.
    int refuse(const QString &message);

    const CommandLine &m_commandLine;
    Output m_output;
    KitConnection m_kit;
    PictureSource m_pictures;
    QString m_portShown;
    QString m_modelName;
    ModelInfo m_panel;
    EncodeOptions m_encoding;
    std::unique_ptr<StopSignals> m_stopSignals;
    DoneText m_done;
    QString m_delayNote;
    QByteArray m_outputFormat;
};

#endif // COMMANDS_H
