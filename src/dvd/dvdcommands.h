#pragma once
// The command lines and the control file of the DVD authoring: pure
// functions of the tab's settings value and of what is known of a row. Every
// option piece is empty or begins with a blank; a command is the plain
// concatenation of its pieces.

#include "dvd/dvdsettings.h"
#include "medialist/infofile.h"

#include <QString>
#include <QStringList>

namespace Module1 {

// What the DVD needs to know of a row's picture, as the movie layer reports it.
struct DvdPicture {
    bool readable = false;
    QString codec;              // "mpeg2video", "h264", ...
    int width = 0;
    int height = 0;
    double frameRate = 0;
    double displayRatio = 0;    // width / height as shown, pixel aspect applied
    bool interlaced = false;
    bool topFieldFirst = false;
    QString pixelFormat;        // "yuv420p", "yuv422p", ...
    QString profile;            // "Main", "4:2:2", ...
    // Measured over the whole stream, only for a video that "COPIE DIRECTE"
    // may copy (DvdCopyNeedsScan).
    bool scanned = false;
    double peakBitRate = 0;     // bits a second, the most in any second
    int longestGop = 0;         // pictures from one key frame to the next
};

// What DVD-Video allows of a copied MPEG-2 video.
inline constexpr double kDvdMaxVideoBitRate = 9.8e6;
inline constexpr int kDvdMaxGopPal = 15;
inline constexpr int kDvdMaxGopNtsc = 18;
// Titles of one program chain: one per row.
inline constexpr int kDvdMaxChapters = 99;
// What a single-layer disc holds.
inline constexpr qint64 kDvdSingleLayerBytes = 4700372992LL;

// What the builders need of one ticked row.
struct DvdRow {
    QString input;    // the plain path ffmpeg reads: the source or its pre-muxed stream
    QString output;   // the plain path of the row's stream in the work folder
    Infofile info;
    // The "-map" values of the chosen streams as ffmpeg numbers them
    // (engine/streamchoice.h); empty gives "0:#ID".
    QString videoMap;
    QString audioMap;
    DvdPicture picture;
};

// "seq" + the row's index in the whole list in five digits at least + ".mpg".
QString DvdSeqName(int row);

// " -target pal-dvd -aspect 16:9" and the video bitrate piece; "COPIE
// DIRECTE" gives " -vcodec copy" only when copy is true (the row's video
// can be copied), else nothing, as "Automatique".
QString DvdOptions(const DvdSettings &s, bool copy = true);

// Why the row's video cannot be copied into the DVD as it is, in French;
// empty when it can: 4:2:0 Main-profile MPEG-2 at a DVD size of the
// standard, at its frame rate, in the chosen aspect (within 5 %), never
// above the DVD's video bitrate nor its longest group of pictures.
QString DvdCopyRefusal(const DvdSettings &s, const DvdPicture &p);
// True when only the stream's measure (its bitrate and groups of pictures,
// which takes reading the whole file) is missing to tell.
bool DvdCopyNeedsScan(const DvdSettings &s, const DvdPicture &p);

// Whether the target scales the picture: not already at the DVD frame of
// the standard, or to be fitted into the chosen aspect.
bool DvdScales(const DvdSettings &s, const DvdPicture &p);

// The picture options that come before the target's scaling. A picture
// whose shape differs from the chosen aspect by more than 5 % is fitted
// inside the frame with black bars. Interlaced frames are deinterlaced when
// the picture is scaled (scaling mixes the fields); otherwise they are
// encoded interlaced, in their own field order. Empty for a progressive
// picture of the chosen aspect.
QString DvdPictureFilter(const DvdSettings &s, const DvdPicture &p);

// The maps, " -sn", and " -an" or the channel count and an explicit bitrate.
QString DvdStreamOptions(const DvdSettings &s, const DvdRow &row);
// The audio codec, behind the target (which would otherwise choose AC-3);
// MP2 at "Automatique" gets 224 kbit/s, as the target's 448 is beyond MP2.
// Empty without audio.
QString DvdAudioCodec(const DvdSettings &s, const Infofile &info);

struct DvdRowCommand {
    QString command;
    // "COPIE DIRECTE" was asked and the row is encoded: why, in French.
    QString copyRefusal;
};
// The row's ffmpeg command. ffmpeg: the program as it heads a command line.
DvdRowCommand MakeDvdCommand(const DvdSettings &s, const DvdRow &row, const QString &ffmpeg);

// A path as it stands in an attribute of the control file.
QString DvdXmlPath(const QString &plainPath);
// Why a folder's path cannot be written into the control file (a character
// XML cannot carry), in French; empty when it can.
QString DvdXmlPathRefusal(const QString &plainPath);
// The control file's lines 1 to 5, one vob line, and lines 7 to 13; each
// line ends with a line feed.
QString DvdXmlHead();
QString DvdXmlVob(const QString &plainPath);
QString DvdXmlTail();
// The whole file for these streams, in their order.
QString DvdXml(const QStringList &plainPaths);

// dvdauthor, told the standard through its environment (it will not make
// the menu domain without one). tool: as it heads a command line.
QString DvdauthorCommand(const DvdSettings &s, const QString &tool, const QString &dvdFolder, const QString &xmlPath);
// mkisofs, writing "image.iso" inside the folder it packs (it leaves its own
// output out).
QString MkisofsCommand(const DvdSettings &s, const QString &tool, const QString &dvdFolder);
// The image's path in the DVD folder.
QString DvdImagePath(const QString &dvdFolder);

// Why the volume name cannot be used, in French; empty when it can (an
// empty name can). An ISO volume name holds 32 bytes at most.
QString IsoNameRefusal(const QString &name);

} // namespace Module1
