// The QuickTime VR object movie: one node of type 'obje' whose views are the frames of a
// strip, one row of n columns over a full turn. Written directly as a QuickTime file of
// three tracks (the JPEG frames, the VR world and node, the object sample), built in
// memory and saved once through a temporary file beside the target.
#pragma once

#include <cstdint>

#include "authoring/qt_movie_file.h"

// Status values of the movie steps (QuickTime's numbers).
inline constexpr int kQtNoErr = 0;
inline constexpr int kQtParamErr = -50;   // missing movie, track or user data
inline constexpr int kQtWriteErr = -20;   // the file could not be written
inline constexpr int kQtCodecErr = -8960; // a frame could not be compressed

// Sample duration of one frame and the media time scale: two frames a second.
inline constexpr std::uint32_t kFrameDuration = 300;
inline constexpr std::uint32_t kMovieTimeScale = 600;

// Writes the object movie of `frames` frames stacked in the RGB strip (stripWidth x
// stripHeight) to `path`, fitting the frames' proportions into the page size. The old
// file is replaced only by a complete movie. 1 on success, 0 on failure.
int WriteObjectMovie(const char* path, const std::uint8_t* strip, int stripWidth, int stripHeight, int pageWidth,
                     int pageHeight, int frames, int quality, float zoom);

// The frames movie: one video track of the n frames of the strip (each a 'jpeg' sample
// of duration 300 in a media of time scale 600). The track is movieWidth wide (the strip
// width for 0) and movieHeight - 16 high, at least 16 (the frame height for 0). 1 or 0.
int BuildFrameMovie(QtMovie& movie, const std::uint8_t* pixels, int bytesPerPixel, int stripWidth, int stripHeight,
                    int movieWidth, int movieHeight, int frames, int quality);
// Compresses the n frames (stripWidth x frameHeight, 3 bytes per pixel) as baseline JPEG
// of `quality` (1-100, libjpeg's scale) and adds them as samples of duration 300. 1 or 0.
int AddFrameSamples(QtTrack& media, const std::uint8_t* pixels, int bytesPerPixel, int stripWidth, int frameHeight,
                    int frames, int quality);
// The object movie assembled from the frames movie and written to `target`. A status.
int MakeObjectMovie(const QtMovie& frames, const char* target, int pageWidth, int pageHeight, int count, float zoom);
// The object movie: a copy of the video track, the 'qtvr' track with the VR world and
// node information, the 'obje' track with the object sample, their references and the
// controller type. The page size is not used. A status.
int AssembleObjectMovie(QtMovie& work, const QtMovie& frames, int pageWidth, int pageHeight, int count, float zoom);
// Copies the source's first video track to the end of the destination's tracks (its
// index in `newTrack`). kQtParamErr when the source has none.
int CopyVideoTrack(const QtMovie& source, QtMovie& destination, std::size_t* newTrack);
// The VR world container (the 'qtvr' sample description's) and the node information
// container (the 'qtvr' sample) of one node of `nodeType`. A status.
int BuildVRWorld(std::vector<std::uint8_t>& world, std::vector<std::uint8_t>& nodeInfo, std::uint32_t nodeType);
// Adds the object sample ('obji': n columns of one row, zoom as 180 / zoom minimum field
// of view) lasting the frames movie's duration to the object track. A status.
int BuildObjectSample(const QtMovie& frames, QtTrack& objectTrack, int count, float zoom);
// Sets the movie's user data 'ctyp' to `code`; kQtParamErr without a movie.
int SetControllerType(QtMovie* movie, std::uint32_t code);
// The pan and tilt of the view shown at `time` in an object of columns x rows views of
// `perView` frames of `unit` time units each.
void ObjectViewAngles(long time, long unit, int columns, int rows, int perView, float startPan, float endPan,
                      float startTilt, float endTilt, float* pan, float* tilt);
