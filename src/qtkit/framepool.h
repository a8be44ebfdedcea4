#pragma once
// Picture buffers for the decoders, kept across codec contexts. libavcodec's
// own pool belongs to one context and hands out zeroed memory, so every new
// movie (one per imported file) paid for fresh pages and their clearing
// before decoding its first picture; this pool keeps the buffers of the last
// few picture sizes for whichever decoder comes next.

struct AVCodecContext;
struct AVFrame;

namespace QtKit::detail {

// An AVCodecContext::get_buffer2 callback; falls back to libavcodec's own for
// the codecs and formats it does not handle (no direct rendering, palettes,
// hardware frames).
int PooledGetBuffer(AVCodecContext *context, AVFrame *frame, int flags);

} // namespace QtKit::detail
