#pragma once
// A movie's pictures as a function of time, for the frame loops that bring a
// source to another rate: each picture shows from its start to the next
// one's start, the last one for one source frame.
//
//   PicturesByTime pictures(*reader, 1.0 / reader->frameRate());
//   if (pictures.start())
//       for (long long k = 0; pictures.shows(k * step + step / 2); ++k)
//           use(pictures.at(k * step));

#include "qtkit/framereader.h"

#include <QImage>

namespace Module1 {

class PicturesByTime {
public:
    PicturesByTime(QtKit::FrameReader &reader, double sourceFrame) : m_reader(reader), m_frame(sourceFrame) {}

    // Reads the first picture; false when none decodes.
    bool start() {
        if (!m_reader.next())
            return false;
        m_current = m_reader.picture();
        m_more = m_reader.next();
        m_nextStart = m_more ? m_reader.time() : m_frame;
        return true;
    }
    // The picture shown at t (times only grow from one call to the next).
    const QImage &at(double t) {
        while (m_more && m_nextStart <= t + 1e-6) {
            m_current = m_reader.picture();
            const double begins = m_nextStart;
            m_more = m_reader.next();
            m_nextStart = m_more ? m_reader.time() : begins + m_frame;
        }
        return m_current;
    }
    // Whether some picture still shows at t (true until the last one is read).
    bool shows(double t) const { return m_more || t < m_nextStart; }

private:
    QtKit::FrameReader &m_reader;
    double m_frame;
    QImage m_current;
    bool m_more = false;
    double m_nextStart = 0;
};

} // namespace Module1
