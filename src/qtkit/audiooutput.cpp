/*
 * Carries PCM from the thread that pushes it to the Qt audio sink that pulls it. push and readData
 * meet in a byte queue under one mutex: too much data drops the oldest bytes, too little is filled
 * up with silence. formatFor picks a format for the device, and an AudioOutput sizes its buffer
 * and its sink from the format it is given.
 */
#include "qtkit/audiooutput.h"

#include <QAudioSink>
#include <QMediaDevices>

#include <algorithm>
#include <cstring>

namespace QtKit::detail {

// Sound decoded far ahead of the picture is dropped rather than kept forever.
static constexpr int kMaxBufferedSeconds = 8;
// The output's own buffer: short, as the picture waits for it.
static constexpr qint64 kBufferUs = 100000;

AudioBuffer::AudioBuffer(int bytesPerSecond) : m_bytesPerSecond(std::max(1, bytesPerSecond)) {}

void AudioBuffer::push(const char *data, qint64 size) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_data.insert(m_data.end(), data, data + size);
    // 48 kHz stereo Int16 is 192000 bytes a second, so the limit is then 1536000 bytes.
    const size_t limit = size_t(m_bytesPerSecond) * kMaxBufferedSeconds;
    if (m_data.size() > limit)
        m_data.erase(m_data.begin(), m_data.begin() + (m_data.size() - limit));
}

qint64 AudioBuffer::buffered() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return qint64(m_data.size());
}

qint64 AudioBuffer::bytesAvailable() const {
    // Never 0, so the sink goes on reading while the queue is empty.
    return std::max<qint64>(buffered(), 4096) + QIODevice::bytesAvailable();
}

qint64 AudioBuffer::readData(char *data, qint64 maxSize) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const qint64 n = std::min<qint64>(maxSize, qint64(m_data.size()));
    std::copy_n(m_data.begin(), n, data);
    m_data.erase(m_data.begin(), m_data.begin() + n);
    // Zero bytes are silence in both Int16 and Float, the sample formats formatFor returns.
    std::memset(data + n, 0, size_t(maxSize - n));
    return maxSize;
}

// ---------------------------------------------------------------------------

QAudioDevice AudioOutput::outputDevice() {
    return QMediaDevices::defaultAudioOutput();
}

QAudioFormat AudioOutput::formatFor(const QAudioDevice &device, int sampleRate, int channels) {
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(std::clamp(channels, 1, 2));
    format.setSampleFormat(QAudioFormat::Int16);
    if (device.isNull() || device.isFormatSupported(format))
        return format;
    format.setSampleFormat(QAudioFormat::Float);
    if (device.isFormatSupported(format))
        return format;
    QAudioFormat preferred = device.preferredFormat();
    preferred.setChannelCount(std::clamp(preferred.channelCount(), 1, 2));
    if (preferred.sampleFormat() != QAudioFormat::Float)
        preferred.setSampleFormat(QAudioFormat::Int16);
    return preferred;
}

AudioOutput::AudioOutput(const QAudioDevice &device, const QAudioFormat &format, QObject *parent)
    : QObject(parent), m_format(format),
      m_buffer(std::make_shared<AudioBuffer>(format.bytesForDuration(1000000))) {
    m_sink = new QAudioSink(device, format, this);
    m_sink->setBufferSize(format.bytesForDuration(kBufferUs));
}

AudioOutput::~AudioOutput() {
    // The sink is a child object and is deleted after the m_buffer member is released, so it must
    // stop reading first.
    stop();
}

void AudioOutput::start() {
    // stop leaves the buffer open with its data, so a second start must not open it again.
    if (!m_buffer->isOpen())
        m_buffer->open(QIODevice::ReadOnly);
    m_sink->start(m_buffer.get());
}

void AudioOutput::stop() {
    if (m_sink)
        m_sink->stop();
}

qint64 AudioOutput::latencyNs() const {
    // durationForBytes counts microseconds: 19200 bytes of 48 kHz stereo Int16 are 100000 of them,
    // or 100000000 ns.
    return m_format.durationForBytes(int(m_sink->bufferSize())) * 1000;
}

void AudioOutput::setVolume(double volume) {
    m_sink->setVolume(std::clamp(volume, 0.0, 1.0));
}

} // namespace QtKit::detail
