#ifndef SIMBOARD_H
#define SIMBOARD_H

#include "modelinfo.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <QVector>

class QTimer;

// A dev kit board in software: it takes the bytes the controller sends, in
// pieces split anywhere, carries out the commands and returns the answer lines
// the board would send back. It does no I/O of its own.
//
// What it keeps is what a board keeps: the panel model, the firmware version,
// the panel's screen, the LED state, the live and default LED currents, the
// default slide delay, the slide count and the memory slots of the panel.
//
// Choices where the board's firmware has its say:
// - On a monochrome panel, a fill with any colour but black (code 0) lights
//   every pixel: a pixel there is either lit (white) or not.
// - "\eD" starts an image upload wherever it comes; the controller always
//   sends it right after "\ec". The next bytesPerImage() bytes are pixel data.
// - "\ec" directly followed by "\eD" starts an upload: the screen keeps the
//   old picture until the new one is complete, with no black in between. A
//   clear that anything else follows shows before that; one that is followed
//   by nothing shows once LoneClearMs passed without the rest of an upload
//   (the two may come in separate reads).
// - A slot number outside the panel's slots, a fill code outside 0 to 7 and a
//   model code that no panel has are well-formed commands that the board
//   cannot carry out: they change nothing and are counted as ignored.
// - A slot that was never written shows black when recalled.
// - Switching the panel model clears the screen and empties every slot, as
//   the stored images belong to the old panel's format.
// - A board fresh from the factory holds what the factory restore leaves on
//   it (loadFactoryPictures()); a board made here starts empty.
// - Numbers are stored as given, without clamping.
// - At power-up (powerUp(): when the kit starts and after every restart) the
//   front light is off, its live current is the default current, and the
//   board plays its slideshow: it shows slot 0, then steps through slots 0 to
//   slide count - 1 (at most the panel's slots), one step per default delay,
//   over and over, until the first command arrives. A slide count of one or
//   less keeps slot 0 on the screen; a delay outside 1 to 255 ticks is taken
//   as the nearest of the two.
// - Every command, carried out or ignored, is told in words (lastCommand()).
//   Slots are counted from 0, as on the wire.
class SimBoard : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultCurrent = 20000;
    static constexpr int DefaultDelay = 150;
    static constexpr int DefaultSlideCount = 1;
    // How long a clear waits for an upload to follow it.
    static constexpr int LoneClearMs = 150;

    explicit SimBoard(QObject *parent = nullptr);

    // Takes the next bytes from the controller and returns the board's answer
    // to them (possibly empty). Commands may be split anywhere between calls.
    QByteArray feed(const QByteArray &bytes);

    // The panel model: its catalogue name and record. setModelName() replaces
    // the panel as a "\e!M" command would; an unknown name changes nothing.
    QString modelName() const { return m_modelName; }
    ModelInfo model() const { return m_model; }
    bool setModelName(const QString &name);

    QString firmwareVersion() const { return m_version; }
    void setFirmwareVersion(const QString &version) { m_version = version; }

    // The panel's screen, width x height of the panel in Format_RGB888; every
    // channel is 0 or 255 (for a monochrome panel all pixels are black or white).
    QImage screen() const { return m_screen; }
    int slotCount() const { return m_slots.size(); }
    // What recalling the slot would show; a null image for a slot the panel lacks.
    QImage slotImage(int slot) const;

    bool isLedOn() const { return m_ledOn; }
    // LED currents in microamperes, slide delay in ticks of 20 ms.
    int liveCurrent() const { return m_liveCurrent; }
    int defaultCurrent() const { return m_defaultCurrent; }
    int defaultDelay() const { return m_defaultDelay; }
    int slideCount() const { return m_slideCount; }

    // Stores the panel's factory pictures into slots 0 on and sets the slide
    // count, default delay and default current, as the factory restore does;
    // the screen and the rest are left alone. False, with nothing changed,
    // when the panel has no factory pictures.
    bool loadFactoryPictures();

    // Starts the board as after power-up: front light off, live current at
    // the default, slot 0 on the screen and the slideshow running.
    void powerUp();
    bool isSlideshowRunning() const;
    // The slot on the screen while the slideshow runs, else -1.
    int slideshowSlot() const { return isSlideshowRunning() ? m_slideshowSlot : -1; }

    // The last command received, in words ("stored slot 3", "fill Red");
    // empty before the first one.
    QString lastCommand() const { return m_lastCommand; }
    // Every byte received since the board was made, commands or not.
    qint64 bytesReceived() const { return m_bytesReceived; }

    // How often "\eb" was received.
    int resetCount() const { return m_resetCount; }
    // True while the pixel data of an upload is being received.
    bool isReceivingImage() const { return m_state == State::Image; }

    // Bytes that formed no command and were skipped.
    qint64 skippedBytes() const { return m_skippedBytes; }
    // Well-formed commands whose argument the board cannot use.
    int ignoredCommands() const { return m_ignoredCommands; }

    // Every byte received, in order (unless recording was switched off).
    QByteArray received() const { return m_received; }
    void clearReceived() { m_received.clear(); }
    void setRecording(bool on) { m_recording = on; }

signals:
    // The screen shows something new (clear, fill, upload, recall, new panel).
    void screenChanged();
    // A slide of the power-up slideshow is shown (slot 0 at power-up, then
    // each step), emitted as the board's delay starts, before screenChanged.
    void slideShown(int slot);
    // "\eb": the board is asked to restart.
    void resetRequested();
    // A command was received and carried out or ignored; lastCommand() tells it.
    void commandReceived(const QString &words);

private:
    enum class State {
        Idle,      // between commands
        Escape,    // after ESC
        Query,     // after ESC "?"
        Setting,   // after ESC "!"
        Number,    // reading the digits of a numeric command
        Image,     // reading the pixel data of an upload
    };

    // One byte of a command, by the state the board is in.
    void step(char byte, QByteArray *answer);
    void stepIdle(char byte);
    void stepEscape(char byte, QByteArray *answer);
    void stepQuery(char byte, QByteArray *answer);
    void stepSetting(char byte, QByteArray *answer);
    void stepNumber(char byte, QByteArray *answer);
    void reject(char byte, QByteArray *answer);
    void startNumber(char command);
    void runNumberCommand(char command, int value);
    void answerQuery(char letter, QByteArray *answer);
    void decodeImage();
    void applyModel(const QString &name);
    void fill(int code);
    QImage blankScreen() const;
    void noteCommand(const QString &words);
    void noteIgnored(const QString &words);
    void nextSlide();
    bool continuesUpload(char byte) const;
    void showClear();

    QString m_modelName;
    ModelInfo m_model;
    QString m_version;
    QImage m_screen;
    QVector<QImage> m_slots;
    bool m_ledOn = false;
    int m_liveCurrent = DefaultCurrent;
    int m_defaultCurrent = DefaultCurrent;
    int m_defaultDelay = DefaultDelay;
    int m_slideCount = DefaultSlideCount;
    int m_resetCount = 0;
    QTimer *m_slideTimer = nullptr;
    QTimer *m_clearTimer = nullptr;
    bool m_clearPending = false;   // "\ec" received, not shown yet
    int m_slideshowSlot = 0;
    QString m_lastCommand;
    qint64 m_bytesReceived = 0;

    State m_state = State::Idle;
    QByteArray m_pending;   // bytes of the command being parsed
    char m_command = 0;     // letter of the numeric command being read
    QByteArray m_digits;
    QByteArray m_image;     // pixel data of the upload so far

    qint64 m_skippedBytes = 0;
    int m_ignoredCommands = 0;
    QByteArray m_received;
    bool m_recording = true;
};

#endif // SIMBOARD_H
