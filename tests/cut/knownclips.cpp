// The colour-numbered clips of the movie-layer tests, shared here.
#include "../qtkit/knownclips.cpp"
