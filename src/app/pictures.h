#pragma once
// The pictures shipped in the Resources folder, loaded on first use and kept.
// Each accessor returns nullptr when its file cannot be loaded; a failed load
// is tried again on the next call.

#include <QPixmap>

namespace Pictures {

const QPixmap *logo();
const QPixmap *logomask();
const QPixmap *disquedvd64x();
const QPixmap *disquedvd64xmask();
const QPixmap *quicktime();
const QPixmap *bullet_toggle_minus();
const QPixmap *bullet_toggle_plus();
const QPixmap *control_end();
const QPixmap *control_start();
const QPixmap *time();

// How many picture files have been read so far (to check the cache).
int filesRead();

} // namespace Pictures
