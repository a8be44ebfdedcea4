#pragma once
// Sound for a playing movie: the playback thread pushes PCM into an
// AudioBuffer, which Qt Multimedia's audio sink pulls from on its own pace.
// Where no output device exists (a server, a test run) nothing is made and the
// movie plays silently.

#include <QAudioDevice>
#include <QAudioFormat>
#include <QIODevice>
#include <QObject>

#include <deque>
#include <memory>
#include <mutex>

class QAudioSink;

namespace QtKit::detail {

// PCM waiting to be heard. Written from the playback thread, read by the sink.
class AudioBuffer : public QIODevice {
    Q_OBJECT
public:
    explicit AudioBuffer(int bytesPerSecond);
    void push(const char *data, qint64 size);
    qint64 buffered() const;
    int bytesPerSecond() const { return m_bytesPerSecond; }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    // Short of data the sink gets silence: a sink left without data stops
    // asking, and a late thread must not stop the sound for good.
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    mutable std::mutex m_mutex;
    std::deque<char> m_data;
    int m_bytesPerSecond;
};

class AudioOutput : public QObject {
    Q_OBJECT
public:
    // The device sound would go to; a null device when there is none.
    static QAudioDevice outputDevice();
    // A format the device takes, close to the movie's (stereo at most).
    static QAudioFormat formatFor(const QAudioDevice &device, int sampleRate, int channels);

    AudioOutput(const QAudioDevice &device, const QAudioFormat &format, QObject *parent = nullptr);
    ~AudioOutput() override;

    const std::shared_ptr<AudioBuffer> &buffer() const { return m_buffer; }
    QAudioFormat format() const { return m_format; }
    void start();
    void stop();
    void setVolume(double volume);
    // How long the output holds sound before it is heard.
    qint64 latencyNs() const;

private:
    QAudioFormat m_format;
    std::shared_ptr<AudioBuffer> m_buffer;
    QAudioSink *m_sink = nullptr;
};

} // namespace QtKit::detail
